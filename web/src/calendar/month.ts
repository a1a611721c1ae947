// Geometry of the month view: its weeks, how many lanes a row holds, and which
// items hide behind a row's "+n" chip. React-free.
import { addDays, isoWeek, startOfMonth, startOfWeek } from "../i18n/dates";
import type { Event } from "../model/records";
import { allDayLanes, type LaneItem } from "./layout";

export const monthLaneHeight = 21;
export const monthCellHead = 28;
export const unmeasuredRowHeight = 120;

export interface MonthWeek {
  /** Local midnight of the row's first day. */
  start: number;
  days: number[];
  /** ISO week of the row's fourth day. */
  week: number;
}

/** The weeks from the one holding the month's first day to the one holding its last (4 to 6). */
export function monthWeeks(cursor: number, weekStartsOn: number): MonthWeek[] {
  const first = startOfMonth(cursor);
  const d = new Date(first);
  const daysInMonth = new Date(d.getFullYear(), d.getMonth() + 1, 0).getDate();
  const offset = (d.getDay() - weekStartsOn + 7) % 7;
  const count = Math.ceil((offset + daysInMonth) / 7);
  const gridStart = startOfWeek(first, weekStartsOn);
  return Array.from({ length: count }, (_, row) => {
    const days = Array.from({ length: 7 }, (_, i) => addDays(gridStart, row * 7 + i));
    return { start: days[0]!, days, week: isoWeek(days[3]!) };
  });
}

/** Lanes a row of this height holds below its day numbers; at least one. */
export function monthCapacity(rowHeight: number): number {
  return Math.max(1, Math.floor((rowHeight - monthCellHead - 4) / monthLaneHeight));
}

export interface WeekLayout {
  items: LaneItem[];
  laneCount: number;
}

/** Every event of the week in a lane. */
export function weekLayout(events: readonly Event[], weekStart: number): WeekLayout {
  const items = allDayLanes(events, weekStart, 7, true);
  return { items, laneCount: items.reduce((n, item) => Math.max(n, item.lane + 1), 0) };
}

export interface WeekShown {
  items: LaneItem[];
  lanesShown: number;
  /** Items in hidden lanes, per day column. */
  hidden: number[];
}

/** What a row of this capacity shows: one lane fewer when some must hide, to leave room for the chip. */
export function shownLanes(layout: WeekLayout, capacity: number): WeekShown {
  const lanesShown = layout.laneCount > capacity ? capacity - 1 : capacity;
  const hidden = Array.from({ length: 7 }, () => 0);
  const items: LaneItem[] = [];
  for (const item of layout.items) {
    if (item.lane < lanesShown) {
      items.push(item);
      continue;
    }
    for (let c = item.startCol; c < item.endCol; c++) hidden[c]!++;
  }
  return { items, lanesShown, hidden };
}

/**
 * Week layouts kept per week start: a week is laid out again only when the
 * events list is replaced, so a clock tick or a resize lays out nothing.
 */
export function createMonthLayout(layout: typeof weekLayout = weekLayout) {
  let events: readonly Event[] | undefined;
  let byWeek = new Map<number, WeekLayout>();
  return (list: readonly Event[], weeks: readonly MonthWeek[]): WeekLayout[] => {
    if (list !== events) {
      events = list;
      byWeek = new Map();
    }
    return weeks.map((week) => {
      let found = byWeek.get(week.start);
      if (!found) {
        found = layout(list, week.start);
        byWeek.set(week.start, found);
      }
      return found;
    });
  };
}
