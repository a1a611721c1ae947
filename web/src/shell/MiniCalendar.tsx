import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { addMonths, dateKey, startOfDay, startOfMonth } from "../i18n/dates";
import { formatDate, weekdayShort } from "../i18n/format";
import { translate } from "../i18n/translate";
import { useVisibleEvents } from "../model/useEvents";
import { setCursor, setPage } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { IconButton } from "../ui/IconButton";
import { eventDayKeys, miniMonth, movedDay, shownDayKeys } from "./miniCalendar";

function capitalise(text: string): string {
  return text.charAt(0).toLocaleUpperCase() + text.slice(1);
}

export function MiniCalendar() {
  const cursor = useClientStore((s) => s.cursor);
  const page = useClientStore((s) => s.page);
  const now = useClientStore((s) => s.now);
  const view = useClientStore((s) => s.settings.view);
  const weekStartsOn = useClientStore((s) => s.settings.weekStartsOn);
  const showWeeks = useClientStore((s) => s.settings.showWeekNumbers);
  const events = useVisibleEvents();

  // The shown month goes back to the cursor's month whenever the cursor's value changes.
  const [month, setMonth] = useState(() => startOfMonth(cursor));
  const [seenCursor, setSeenCursor] = useState(cursor);
  // The one day of the grid that Tab stops at; the arrow keys move it (a roving tab stop).
  const [focusDay, setFocusDay] = useState<number | null>(null);
  const moved = useRef(false);
  const grid = useRef<HTMLDivElement>(null);
  if (seenCursor !== cursor) {
    setSeenCursor(cursor);
    setMonth(startOfMonth(cursor));
    setFocusDay(null);
  }

  const weeks = miniMonth(month, weekStartsOn);
  const shown = shownDayKeys(page, view, cursor, weekStartsOn);
  // Paging the calendar within a month leaves the marks as they are.
  const marked = useMemo(() => eventDayKeys(events, month), [events, month]);
  const today = dateKey(startOfDay(now));
  const shownMonth = new Date(month).getMonth();
  const inShownMonth = (day: number | null) => day !== null && startOfMonth(day) === startOfMonth(month);
  const stop = inShownMonth(focusDay) ? focusDay! : inShownMonth(cursor) ? startOfDay(cursor) : startOfMonth(month);

  useEffect(() => {
    if (!moved.current) return;
    moved.current = false;
    grid.current?.querySelector<HTMLElement>(`[data-date="${dateKey(stop)}"]`)?.focus();
  }, [stop]);

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>): void {
    const next = movedDay(stop, event.key, weekStartsOn);
    if (next === null) return;
    event.preventDefault();
    moved.current = true;
    setFocusDay(next);
    if (!inShownMonth(next)) setMonth(startOfMonth(next));
  }

  return (
    <section className={showWeeks ? "mini-cal with-weeks" : "mini-cal"}>
      <div className="mini-head">
        <span className="mini-title">{capitalise(formatDate(month, { month: "long", year: "numeric" }))}</span>
        <IconButton className="sm" tabIndex={-1} label={translate("view.prev")} onClick={() => setMonth(addMonths(month, -1))}>
          <ChevronLeft size={14} />
        </IconButton>
        <IconButton className="sm" tabIndex={-1} label={translate("view.next")} onClick={() => setMonth(addMonths(month, 1))}>
          <ChevronRight size={14} />
        </IconButton>
      </div>
      {/* One Tab stop: the days are moved through with the arrow keys, the months with Page Up and Down. */}
      <div ref={grid} className="mini-grid" onKeyDown={onKeyDown}>
        {showWeeks && <span />}
        {weeks[0]!.days.map((day) => (
          <span key={day} className="mini-dow">
            {weekdayShort(day).charAt(0).toLocaleUpperCase()}
          </span>
        ))}
        {weeks.map((week) => [
          showWeeks && (
            <span key={`w${week.days[0]}`} className="mini-wk">
              {week.week}
            </span>
          ),
          ...week.days.map((day) => {
            const key = dateKey(day);
            const classes = ["mini-day"];
            if (new Date(day).getMonth() !== shownMonth) classes.push("is-other");
            if (key === today) classes.push("is-today");
            if (shown.has(key)) classes.push("is-shown");
            if (marked.has(key)) classes.push("has-events");
            return (
              <button
                key={day}
                type="button"
                className={classes.join(" ")}
                data-date={key}
                tabIndex={day === stop ? 0 : -1}
                onFocus={() => setFocusDay(day)}
                onClick={() => {
                  setCursor(day);
                  setPage("calendar");
                }}
              >
                {new Date(day).getDate()}
              </button>
            );
          }),
        ])}
      </div>
    </section>
  );
}
