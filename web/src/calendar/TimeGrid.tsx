import { DayForecast } from "./DayForecast";
import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent } from "react";
import { dateKey, minutesOfDay, startOfDay } from "../i18n/dates";
import { hourLabel, weekdayShort } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { Event } from "../model/records";
import { setCursor, setView } from "../store/actions";
import { clientStore } from "../store/clientStore";
import { useClientStore } from "../store/useClientStore";
import { cityName } from "../zones/zones";
import { AllDayRow } from "./AllDayRow";
import { DayColumn } from "./DayColumn";
import { secondaryGutterLabels } from "./gutter";
import { previewParts } from "./gestures";
import { createGridLayout } from "./gridLayout";
import { useBlockDrag, type DragMode } from "./useBlockDrag";
import { gridView, viewDays, weekBadgeNumber } from "./views";

export interface TimeGridProps {
  days: readonly number[];
  events: readonly Event[];
}

const hours = Array.from({ length: 23 }, (_, i) => i + 1);

/** The body's scroll position for the shown days: the working day, or just before now on today's page. */
function scrollTopFor(days: readonly number[], now: number, workStart: number, hourHeight: number): number {
  const todayKey = dateKey(now);
  const todayShown = days.some((day) => dateKey(day) === todayKey);
  const minute = todayShown ? Math.min(minutesOfDay(now) - 90, workStart - 30) : workStart - 30;
  return (Math.max(0, minute) / 60) * hourHeight;
}

export function TimeGrid({ days, events }: TimeGridProps) {
  const settings = useClientStore((s) => s.settings);
  const now = useClientStore((s) => s.now);
  const selectedId = useClientStore((s) => s.selectedId);
  const [grid] = useState(createGridLayout);
  const layout = grid(events, days);
  const hourHeight = settings.hourHeight;
  const zone = settings.secondaryTz;

  const body = useRef<HTMLDivElement>(null);
  const columns = useRef<(HTMLElement | null)[]>([]);
  const { drag, press } = useBlockDrag(days, hourHeight, columns);
  // One press handler for the grid's whole life: blocks keep their props from one render to the next.
  const latestPress = useRef(press);
  latestPress.current = press;
  const onPress = useCallback(
    (e: ReactPointerEvent, event: Event, mode: DragMode, dayIndex: number) => latestPress.current(e, event, mode, dayIndex),
    [],
  );
  const [scrollbar, setScrollbar] = useState(0);

  // The heading and the all-day row leave room for the body's scroll bar.
  useLayoutEffect(() => {
    const el = body.current;
    if (!el) return;
    const measure = () => setScrollbar(el.offsetWidth - el.clientWidth);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const firstDay = days[0]!;
  // The position set for the next shown days while the cursor changed (see below).
  const preset = useRef<number | null>(null);
  const shown = useRef({ firstDay, count: days.length });
  shown.current = { firstDay, count: days.length };
  // Scroll to the working day (or to just before now) only when the shown days change.
  useLayoutEffect(() => {
    const top = scrollTopFor(days, now, settings.workStart, hourHeight);
    if (body.current && preset.current !== top) body.current.scrollTop = top;
    preset.current = null;
  }, [firstDay, days.length]);
  // Paging sets the position as the cursor changes, before the new blocks are in
  // and while the layout is still clean: set after them, it lays them all out at once.
  useLayoutEffect(
    () =>
      clientStore.subscribe((state, previous) => {
        const { view, weekStartsOn, workStart, hourHeight: height } = state.settings;
        if (state.cursor === previous.cursor && view === previous.settings.view && weekStartsOn === previous.settings.weekStartsOn) return;
        const next = viewDays(gridView(view), state.cursor, weekStartsOn);
        if (!body.current || (next[0] === shown.current.firstDay && next.length === shown.current.count)) return;
        const top = scrollTopFor(next, state.now, workStart, height);
        body.current.scrollTop = top;
        preset.current = top;
      }),
    [],
  );

  const zoneLabels = zone ? secondaryGutterLabels(firstDay, zone) : [];
  const previews = drag ? previewParts(drag.times, days) : [];
  const today = startOfDay(now);

  return (
    <div className={zone ? "tg with-tz" : "tg"} style={{ "--days": days.length, "--sbw": `${scrollbar}px` } as CSSProperties}>
      <div className="tg-head">
        <div className="tg-corner">
          {zone ? (
            <>
              <span className="tz-2">{cityName(zone)}</span>
              <span>{translate("clock.here")}</span>
            </>
          ) : (
            settings.showWeekNumbers && <span className="num">{translate("view.weekShort", { n: weekBadgeNumber(days) })}</span>
          )}
        </div>
        {days.map((day) => {
          const classes = ["tg-day-head"];
          if (day === today) classes.push("is-today");
          else if (day < today) classes.push("is-past");
          return (
            <button
              key={day}
              type="button"
              className={classes.join(" ")}
              data-date={dateKey(day)}
              onClick={() => {
                setCursor(day);
                setView("day");
              }}
            >
              <span className="dow">{weekdayShort(day)}</span>
              <span className="dnum">{new Date(day).getDate()}</span>
              <DayForecast day={day} size={14} />
            </button>
          );
        })}
      </div>
      <AllDayRow days={days} lanes={layout.lanes} laneCount={layout.laneCount} settings={settings} now={now} selectedId={selectedId} />
      <div ref={body} className={drag ? "tg-body is-dragging" : "tg-body"}>
        <div className="tg-canvas" style={{ height: 24 * hourHeight }}>
          <div className="tg-gutter">
            {hours.map((h) => (
              <div key={h} className="tg-hour" style={{ top: h * hourHeight }}>
                {zone && <span className="tz-2">{zoneLabels[h - 1]}</span>}
                <span>{hourLabel(h)}</span>
              </div>
            ))}
          </div>
          {days.map((day, i) => (
            // Keyed by place: paging keeps the columns and the blocks of events still shown.
            <DayColumn
              key={i}
              day={day}
              items={layout.columns[i] ?? []}
              settings={settings}
              now={now}
              isToday={day === today}
              selectedId={selectedId}
              drag={drag}
              previews={previews.filter((part) => part.day === i)}
              columnRef={(el) => {
                columns.current[i] = el;
              }}
              dayIndex={i}
              onPress={onPress}
            />
          ))}
        </div>
      </div>
    </div>
  );
}
