// Which days the calendar shows, how it pages, and its heading.
import { addDays, addMonths, dayStartAfter, isoWeek, startOfDay, startOfWeek } from "../i18n/dates";
import { dateRangeText, formatDate } from "../i18n/format";
import type { ViewId } from "../store/settings";

export type GridView = "day" | "workweek" | "week";

export function isGridView(view: ViewId | string): view is GridView {
  return view === "day" || view === "workweek" || view === "week";
}

/** The days of the time grid for a view: a view of its own draws a week when asked. */
export function gridView(view: ViewId | string): GridView {
  return view === "day" || view === "workweek" ? view : "week";
}

export const viewOrder: readonly ViewId[] = ["day", "workweek", "week", "month", "year", "agenda"];

/** Day starts of the day, work-week and week views (a 7-day week for any other view). */
export function viewDays(view: ViewId | string, cursor: number, weekStartsOn: number): number[] {
  if (view === "day") return [startOfDay(cursor)];
  // The work week is Monday to Friday whatever day the week starts on.
  const [first, count] = view === "workweek" ? [startOfWeek(cursor, 1), 5] : [startOfWeek(cursor, weekStartsOn), 7];
  return Array.from({ length: count }, (_, i) => dayStartAfter(first, i));
}

/** The cursor one page of the view back (-1) or forward (1). */
export function steppedCursor(view: ViewId | string, cursor: number, direction: -1 | 1): number {
  switch (view) {
    case "day":
      return startOfDay(addDays(cursor, direction));
    case "month":
      return addMonths(cursor, direction);
    case "year":
      return addMonths(cursor, 12 * direction);
    case "agenda":
      return startOfDay(addDays(cursor, 14 * direction));
    default:
      return startOfDay(addDays(cursor, 7 * direction));
  }
}

/** The number of the toolbar's week badge: the ISO week of the fourth shown day, or of the only one. */
export function weekBadgeNumber(days: readonly number[]): number {
  return isoWeek(days.length >= 4 ? days[3]! : days[0]!);
}

function capitalise(text: string): string {
  return text.charAt(0).toLocaleUpperCase() + text.slice(1);
}

export function calendarTitle(view: ViewId | string, cursor: number, weekStartsOn: number): string {
  switch (view) {
    case "month":
      return capitalise(formatDate(cursor, { month: "long", year: "numeric" }));
    case "year":
      return String(new Date(cursor).getFullYear());
    case "day":
      return capitalise(formatDate(cursor, { weekday: "long", day: "numeric", month: "long", year: "numeric" }));
    case "agenda":
      return capitalise(dateRangeText(cursor, addDays(cursor, 44)));
    default: {
      const days = viewDays(view, cursor, weekStartsOn);
      return capitalise(dateRangeText(days[0]!, days[days.length - 1]!));
    }
  }
}
