// Geometry of the time grid: overlap columns of timed events in one day, lanes
// of all-day and multi-day items, and overlapping meetings. React-free.
import { DAY, dayStartAfter, HOUR, MINUTE, minutesOfDay, nextDayStart, startOfDay } from "../i18n/dates";
import type { Event } from "../model/records";

export const minOverlapMinutes = 22;

export interface LayoutItem {
  event: Event;
  /** Minutes after the day's midnight where the block starts. */
  top: number;
  /** Minutes covered in this day. */
  height: number;
  /** The end used for overlap decisions: top plus at least the minimum duration. */
  visualEnd: number;
  col: number;
  cols: number;
  span: number;
  continuesBefore: boolean;
  continuesAfter: boolean;
}

/**
 * Overlap columns of the timed events that touch one day.
 *
 *   09:00 ██████ A          A col 0
 *   09:15      ███ B        B col 1 (A's column is busy)
 *   09:50      ███ C        C col 1 again (B ended at 09:45 + its slot)
 *
 * Items are walked by top (longer first on ties). A group ends when an item
 * starts at or after the latest visualEnd seen; each item takes the leftmost
 * column that is free at its top. When a group closes, every member learns
 * the group's column count and widens to the right over columns in which no
 * member overlaps it.
 */
export function layoutDay(events: readonly Event[], dayStart: number, minDuration = minOverlapMinutes): LayoutItem[] {
  const dayEnd = nextDayStart(dayStart);
  const items: LayoutItem[] = [];
  for (const event of events) {
    if (event.allDay || !(event.start < dayEnd)) continue;
    // An event of zero length at midnight ends at the day's start, yet it belongs to this day.
    if (!(event.end > dayStart) && !(event.start >= dayStart)) continue;
    const clippedStart = Math.max(event.start, dayStart);
    const clippedEnd = Math.min(dayEnd, Math.max(event.end, event.start + MINUTE));
    const top = clippedStart <= dayStart ? 0 : minutesOfDay(clippedStart);
    let bottom = clippedEnd >= dayEnd ? 1440 : minutesOfDay(clippedEnd);
    // On a clock-change day wall minutes can run backwards within the event.
    if (!(bottom > top)) bottom = top + (clippedEnd - clippedStart) / MINUTE;
    const height = Math.max(0, bottom - top);
    items.push({
      event,
      top,
      height,
      visualEnd: top + Math.max(height, minDuration),
      col: 0,
      cols: 1,
      span: 1,
      continuesBefore: event.start < dayStart,
      continuesAfter: event.end > dayEnd,
    });
  }
  items.sort((a, b) => a.top - b.top || b.height - a.height);

  const result: LayoutItem[] = [];
  let group: LayoutItem[] = [];
  let columnEnds: number[] = [];
  let groupEnd = -Infinity;

  const closeGroup = () => {
    const cols = columnEnds.length;
    for (const item of group) {
      item.cols = cols;
      let span = 1;
      for (let c = item.col + 1; c < cols; c++) {
        const blocked = group.some((other) => other.col === c && other.top < item.visualEnd && other.visualEnd > item.top);
        if (blocked) break;
        span++;
      }
      item.span = span;
      result.push(item);
    }
    group = [];
    columnEnds = [];
    groupEnd = -Infinity;
  };

  for (const item of items) {
    if (group.length > 0 && item.top >= groupEnd) closeGroup();
    let col = columnEnds.findIndex((end) => end <= item.top);
    if (col < 0) {
      col = columnEnds.length;
      columnEnds.push(item.visualEnd);
    } else {
      columnEnds[col] = item.visualEnd;
    }
    item.col = col;
    group.push(item);
    groupEnd = Math.max(groupEnd, item.visualEnd);
  }
  if (group.length > 0) closeGroup();
  return result;
}

/** Timed events that cross local midnight and last 12 hours or more leave the day columns. */
export function inAllDayRow(event: Event): boolean {
  if (event.allDay) return true;
  const last = Math.max(event.end - 1, event.start);
  return startOfDay(event.start) !== startOfDay(last) && event.end - event.start >= 12 * HOUR;
}

export interface LaneItem {
  event: Event;
  startCol: number;
  /** The column after the last one covered. */
  endCol: number;
  lane: number;
  continuesBefore: boolean;
  continuesAfter: boolean;
}

/** Lanes of the all-day row (or of every event in the range, with `everyEvent`). */
export function allDayLanes(events: readonly Event[], rangeStart: number, dayCount: number, everyEvent = false): LaneItem[] {
  const rangeEnd = dayStartAfter(rangeStart, dayCount);
  const column = (instant: number) => Math.round((startOfDay(instant) - rangeStart) / DAY);
  const placed: (LaneItem & { bar: boolean })[] = [];
  for (const event of events) {
    if (!(event.end > rangeStart) || !(event.start < rangeEnd)) continue;
    if (!(everyEvent || event.allDay || inAllDayRow(event))) continue;
    const last = event.allDay ? event.end - 1 : Math.max(event.end - 1, event.start);
    const startCol = Math.max(0, column(Math.max(event.start, rangeStart)));
    const endCol = Math.max(startCol + 1, Math.min(dayCount, 1 + column(Math.min(last, rangeEnd - 1))));
    placed.push({
      event,
      startCol,
      endCol,
      lane: 0,
      continuesBefore: event.start < rangeStart,
      continuesAfter: last >= rangeEnd,
      bar: event.allDay || endCol - startCol > 1,
    });
  }
  placed.sort(
    (a, b) =>
      a.startCol - b.startCol ||
      Number(b.bar) - Number(a.bar) ||
      b.endCol - b.startCol - (a.endCol - a.startCol) ||
      a.event.start - b.event.start,
  );
  const taken: boolean[][] = [];
  const result: LaneItem[] = [];
  for (const { bar: _bar, ...item } of placed) {
    let lane = 0;
    for (; ; lane++) {
      const row = (taken[lane] ??= []);
      let free = true;
      for (let c = item.startCol; c < item.endCol; c++) if (row[c]) free = false;
      if (free) break;
    }
    for (let c = item.startCol; c < item.endCol; c++) taken[lane]![c] = true;
    item.lane = lane;
    result.push(item);
  }
  return result;
}

/**
 * Overlapping meetings: event id to the events it overlaps. One meeting seen in
 * two calendars (same uid and start) and duplicate entries (same title, start
 * and end) do not count.
 */
export function findConflicts(events: readonly Event[], counts: (event: Event) => boolean): Map<string, Event[]> {
  const timed = events.filter((e) => !e.allDay && counts(e)).sort((a, b) => a.start - b.start);
  const result = new Map<string, Event[]>();
  const add = (a: Event, b: Event) => {
    const list = result.get(a.id);
    if (list) list.push(b);
    else result.set(a.id, [b]);
  };
  for (let i = 0; i < timed.length; i++) {
    const a = timed[i]!;
    for (let j = i + 1; j < timed.length; j++) {
      const b = timed[j]!;
      // Sorted by start: nothing later can overlap a once b starts after it ends.
      if (!(b.start < a.end)) break;
      if (a.uid === b.uid && a.start === b.start) continue;
      if (a.title === b.title && a.start === b.start && a.end === b.end) continue;
      add(a, b);
      add(b, a);
    }
  }
  return result;
}
