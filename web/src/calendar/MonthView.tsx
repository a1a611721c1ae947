import { DayForecast } from "./DayForecast";
import "./views.css";
import { useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { atMinutes, dateKey, startOfDay } from "../i18n/dates";
import { formatTime, weekdayShort } from "../i18n/format";
import { translate } from "../i18n/translate";
import { eventColor } from "../model/events";
import type { Event } from "../model/records";
import { selectEvent, setCursor, setView } from "../store/actions";
import type { Settings } from "../store/settings";
import { useClientStore } from "../store/useClientStore";
import { colorStyle } from "../ui/cssVars";
import { newEventDraft, openEditor } from "./actions";
import { inAllDayRow, type LaneItem } from "./layout";
import {
  createMonthLayout,
  monthCapacity,
  monthCellHead,
  monthLaneHeight,
  monthWeeks,
  shownLanes,
  unmeasuredRowHeight,
  type MonthWeek,
  type WeekLayout,
} from "./month";

export interface MonthViewProps {
  cursor: number;
  events: readonly Event[];
}

function showDay(day: number): void {
  setCursor(day);
  setView("day");
}

interface RowProps {
  week: MonthWeek;
  layout: WeekLayout;
  capacity: number;
  month: number;
  today: number;
  now: number;
  selectedId: string | null;
  settings: Settings;
}

function MonthItem({ item, settings, now, selected }: { item: LaneItem; settings: Settings; now: number; selected: boolean }) {
  const { event } = item;
  const title = event.title || translate("ev.untitled");
  const bar = event.allDay || inAllDayRow(event);
  const classes = [bar ? "lane-bar" : "lane-dot"];
  if (selected) classes.push("is-selected");
  if (event.end < now) classes.push("is-past");
  if (bar && event.kind === "holiday") classes.push("is-holiday");
  if (bar && item.continuesBefore) classes.push("cont-l");
  if (bar && item.continuesAfter) classes.push("cont-r");
  if (!bar && event.myStatus === "declined") classes.push("is-declined");
  const time = event.allDay ? null : formatTime(event.start);
  return (
    <button
      type="button"
      className={classes.join(" ")}
      data-event-id={event.id}
      title={bar ? title : `${time} ${title}`}
      style={colorStyle(eventColor(event, settings), {
        top: monthCellHead + item.lane * monthLaneHeight,
        left: `calc(${(item.startCol / 7) * 100}% + 3px)`,
        width: `calc(${((item.endCol - item.startCol) / 7) * 100}% - 6px)`,
      })}
      onClick={() => selectEvent(event.id)}
      onDoubleClick={(e) => e.stopPropagation()}
    >
      {!bar && <span className="dot" aria-hidden="true" />}
      {time && <span className="bar-time">{time}</span>}
      <span className="bar-title">{title}</span>
    </button>
  );
}

function MonthRow({ week, layout, capacity, month, today, now, selectedId, settings }: RowProps) {
  const shown = useMemo(() => shownLanes(layout, capacity), [layout, capacity]);
  return (
    <div className="month-row">
      {settings.showWeekNumbers && <div className="month-wk num">{week.week}</div>}
      <div className="month-cells">
        {week.days.map((day, i) => {
          const classes = ["month-cell"];
          if (new Date(day).getMonth() !== month) classes.push("is-other");
          else if (!settings.workDays.includes(new Date(day).getDay())) classes.push("is-off");
          if (day === today) classes.push("is-today");
          const hidden = shown.hidden[i]!;
          return (
            <div
              key={day}
              className={classes.join(" ")}
              data-date={dateKey(day)}
              onDoubleClick={() => openEditor(newEventDraft(atMinutes(day, settings.workStart), atMinutes(day, settings.workStart + 60)))}
            >
              <div className="month-cell-head">
                <button type="button" className="month-dnum" onClick={() => showDay(day)}>
                  {new Date(day).getDate()}
                </button>
                <DayForecast day={day} size={13} />
              </div>
              {hidden > 0 && (
                <button
                  type="button"
                  className="more-chip"
                  style={{ top: monthCellHead + shown.lanesShown * monthLaneHeight }}
                  onClick={() => showDay(day)}
                  onDoubleClick={(e) => e.stopPropagation()}
                >
                  {translate("view.more", { n: hidden })}
                </button>
              )}
            </div>
          );
        })}
        {shown.items.map((item) => (
          <MonthItem key={item.event.id} item={item} settings={settings} now={now} selected={item.event.id === selectedId} />
        ))}
      </div>
    </div>
  );
}

export function MonthView({ cursor, events }: MonthViewProps) {
  const settings = useClientStore((s) => s.settings);
  const now = useClientStore((s) => s.now);
  const selectedId = useClientStore((s) => s.selectedId);
  const weeks = useMemo(() => monthWeeks(cursor, settings.weekStartsOn), [cursor, settings.weekStartsOn]);
  const [layoutOf] = useState(createMonthLayout);
  const layouts = layoutOf(events, weeks);

  const body = useRef<HTMLDivElement>(null);
  const [bodyHeight, setBodyHeight] = useState<number | null>(null);
  useLayoutEffect(() => {
    const el = body.current;
    if (!el) return;
    const measure = () => setBodyHeight(el.clientHeight);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const rowHeight = bodyHeight === null ? unmeasuredRowHeight : bodyHeight / weeks.length;
  const capacity = monthCapacity(rowHeight);

  const month = new Date(cursor).getMonth();
  const today = startOfDay(now);
  const classes = ["month"];
  if (settings.showWeekNumbers) classes.push("with-weeks");
  return (
    <div className={classes.join(" ")} style={{ "--weeks": weeks.length } as CSSProperties}>
      <div className="month-head">
        {settings.showWeekNumbers && <div className="month-wk" />}
        {weeks[0]!.days.map((day) => (
          <div key={day} className="month-dow">
            {weekdayShort(day)}
          </div>
        ))}
      </div>
      <div ref={body} className="month-body">
        {weeks.map((week, i) => (
          <MonthRow
            key={week.start}
            week={week}
            layout={layouts[i]!}
            capacity={capacity}
            month={month}
            today={today}
            now={now}
            selectedId={selectedId}
            settings={settings}
          />
        ))}
      </div>
    </div>
  );
}
