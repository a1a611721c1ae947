// The month picker of the sidebar: its weeks, the days the calendar shows and
// the days with events.
import { isGridView, viewDays } from "../calendar/views";
import { addDays, addMonths, dateKey, isoWeek, startOfMonth, startOfWeek } from "../i18n/dates";
import type { Event } from "../model/records";
import type { PageId } from "../store/clientStore";
import type { ViewId } from "../store/settings";

export interface MiniWeek {
  /** ISO week of the row's fourth day. */
  week: number;
  days: number[];
}

/** Six week rows from the week that holds the month's first day. */
export function miniMonth(month: number, weekStartsOn: number): MiniWeek[] {
  const first = startOfWeek(startOfMonth(month), weekStartsOn);
  return Array.from({ length: 6 }, (_, row) => {
    const days = Array.from({ length: 7 }, (_, i) => addDays(first, row * 7 + i));
    return { week: isoWeek(days[3]!), days };
  });
}

/** Date keys of the days the calendar page shows; none on other pages. */
export function shownDayKeys(page: PageId, view: ViewId, cursor: number, weekStartsOn: number): Set<string> {
  if (page !== "calendar") return new Set();
  // The month, year and agenda views mark only the cursor's day.
  if (!isGridView(view)) return new Set([dateKey(cursor)]);
  return new Set(viewDays(view, cursor, weekStartsOn).map(dateKey));
}

/** Date keys of the days on which a visible event that is not a holiday starts, from 7 days before the month to 45 after. */
export function eventDayKeys(events: readonly Event[], month: number): Set<string> {
  const first = startOfMonth(month);
  const from = addDays(first, -7);
  const to = addDays(first, 45);
  const keys = new Set<string>();
  for (const event of events) {
    if (event.kind === "holiday" || event.start < from || event.start >= to) continue;
    keys.add(dateKey(event.start));
  }
  return keys;
}

/** The day a key moves the picker's focus to: arrows by a day or a week, Home and End to the week's ends, Page Up and Down by a month. */
export function movedDay(day: number, key: string, weekStartsOn: number): number | null {
  switch (key) {
    case "ArrowLeft":
      return addDays(day, -1);
    case "ArrowRight":
      return addDays(day, 1);
    case "ArrowUp":
      return addDays(day, -7);
    case "ArrowDown":
      return addDays(day, 7);
    case "Home":
      return startOfWeek(day, weekStartsOn);
    case "End":
      return addDays(startOfWeek(day, weekStartsOn), 6);
    case "PageUp":
      return addMonths(day, -1);
    case "PageDown":
      return addMonths(day, 1);
    default:
      return null;
  }
}
