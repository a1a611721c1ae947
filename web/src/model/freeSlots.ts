// Free time in the working hours of the coming working days.
import { atMinutes, DAY, MINUTE, nextDayStart, startOfDay } from "../i18n/dates";
import type { Settings } from "../store/settings";
import { wallParts, zonedToUtc } from "../zones/zones";
import { countsAsBusy } from "./events";
import type { Event } from "./records";

export interface Interval {
  start: number;
  end: number;
}

export interface FreeDay {
  /** Local midnight of the working day. */
  day: number;
  slots: Interval[];
}

export interface FreeSlotOptions {
  /** Its local day is the first day scanned. */
  from: number;
  /** Working days to scan. */
  days: number;
  /** Shortest slot kept, in minutes. */
  duration: number;
  /** Minutes kept free before and after every busy event. */
  buffer: number;
  /** Hours from now before the first possible start. */
  minNoticeHours: number;
  otherTz: string | null;
  otherTzWorkHours: boolean;
}

export type WorkHours = Pick<Settings, "workStart" | "workEnd" | "workDays">;

/** Calendar days scanned at most, whatever the number of working days. */
export const maxScanDays = 60;
const QUARTER = 15 * MINUTE;

/** The next multiple of 15 minutes of epoch time (the instant itself when it is one). */
export function roundUpQuarter(instant: number): number {
  return Math.ceil(instant / QUARTER) * QUARTER;
}

/** Sorted by start; an interval starting at or before the previous end joins it. */
export function mergeIntervals(intervals: readonly Interval[]): Interval[] {
  const sorted = [...intervals].sort((a, b) => a.start - b.start);
  const merged: Interval[] = [];
  for (const interval of sorted) {
    const last = merged[merged.length - 1];
    if (last && interval.start <= last.end) last.end = Math.max(last.end, interval.end);
    else merged.push({ start: interval.start, end: interval.end });
  }
  return merged;
}

/**
 * The pieces of the slot inside the working hours of another zone, in date
 * order. Dates are taken in that zone, from the day before the slot's start
 * date (its working day may still run) to the slot's end date.
 */
export function clipToWorkHours(slot: Interval, zone: string, work: WorkHours): Interval[] {
  const first = wallParts(slot.start, zone);
  const last = wallParts(slot.end, zone);
  const lastDate = Date.UTC(last.year, last.month - 1, last.day);
  const pieces: Interval[] = [];
  // Calendar dates of the zone, stepped on a UTC copy where every day is 24 hours.
  for (let date = Date.UTC(first.year, first.month - 1, first.day) - DAY; date <= lastDate; date += DAY) {
    const d = new Date(date);
    if (!work.workDays.includes(d.getUTCDay())) continue;
    const y = d.getUTCFullYear();
    const m = d.getUTCMonth() + 1;
    const day = d.getUTCDate();
    const start = zonedToUtc(y, m, day, Math.floor(work.workStart / 60), work.workStart % 60, 0, zone);
    const end = zonedToUtc(y, m, day, Math.floor(work.workEnd / 60), work.workEnd % 60, 0, zone);
    const piece = { start: Math.max(start, slot.start), end: Math.min(end, slot.end) };
    if (piece.end > piece.start) pieces.push(piece);
  }
  return pieces;
}

/** One free day per working day scanned, in date order. */
export function findFreeSlots(
  events: readonly Event[],
  settings: WorkHours & Pick<Settings, "sources">,
  options: FreeSlotOptions,
): FreeDay[] {
  const earliest = roundUpQuarter(Date.now() + options.minNoticeHours * 60 * MINUTE);
  const buffer = options.buffer * MINUTE;
  const result: FreeDay[] = [];
  let day = startOfDay(options.from);
  for (let scanned = 0; scanned < maxScanDays && result.length < options.days; scanned++, day = nextDayStart(day)) {
    if (!settings.workDays.includes(new Date(day).getDay())) continue;
    const windowStart = Math.max(atMinutes(day, settings.workStart), earliest);
    const windowEnd = atMinutes(day, settings.workEnd);
    const free: FreeDay = { day, slots: [] };
    result.push(free);
    if (windowEnd <= windowStart) continue;

    const busy: Interval[] = [];
    for (const event of events) {
      if (event.allDay && event.kind !== "ooo") continue;
      const start = event.start - buffer;
      const end = event.end + buffer;
      if (start >= windowEnd || end <= windowStart) continue;
      if (!countsAsBusy(event, settings)) continue;
      busy.push({ start, end });
    }

    let slots: Interval[] = [];
    let cursor = windowStart;
    for (const interval of mergeIntervals(busy)) {
      if (cursor >= windowEnd) break;
      if (interval.start > cursor) slots.push({ start: cursor, end: Math.min(interval.start, windowEnd) });
      cursor = Math.max(cursor, interval.end);
    }
    if (cursor < windowEnd) slots.push({ start: cursor, end: windowEnd });

    if (options.otherTz && options.otherTzWorkHours) {
      const zone = options.otherTz;
      slots = slots.flatMap((slot) => clipToWorkHours(slot, zone, settings));
    }
    free.slots = slots.filter((slot) => slot.end - slot.start >= options.duration * MINUTE);
  }
  return result;
}
