// The year heat map's figures: per day of the year the events that start on it,
// its busy minutes and its holiday. React-free.
import { MINUTE, nextDayStart } from "../i18n/dates";
import { countsAsBusy } from "../model/events";
import type { Event } from "../model/records";
import type { Settings } from "../store/settings";

export type HeatLevel = 0 | 1 | 2 | 3 | 4;

export interface YearFigures {
  year: number;
  /** Local midnight of every day of the year, in order. */
  days: number[];
  counts: number[];
  busyMinutes: number[];
  /** The holiday of each day, or undefined. */
  holidays: (string | undefined)[];
}

/** 0 for no busy time, then one level per two hours up to six. */
export function heatLevel(minutes: number): HeatLevel {
  if (minutes <= 0) return 0;
  if (minutes < 120) return 1;
  if (minutes < 240) return 2;
  if (minutes < 360) return 3;
  return 4;
}

/** Index of the day holding the instant (the last day start at or before it). */
function dayIndex(bounds: readonly number[], instant: number): number {
  let lo = 0;
  let hi = bounds.length - 2;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (bounds[mid]! <= instant) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/**
 * Each event but a holiday counts once, on its start day. A timed busy event
 * adds the minutes it covers to every day of the year it covers, so a
 * three-day meeting spreads over three days instead of piling 72 hours onto
 * the first. A holiday names each day it covers and adds nothing else.
 */
export function yearFigures(events: readonly Event[], year: number, settings: Pick<Settings, "sources">): YearFigures {
  const bounds: number[] = [new Date(year, 0, 1).getTime()];
  const yearEnd = new Date(year + 1, 0, 1).getTime();
  while (bounds[bounds.length - 1]! < yearEnd) bounds.push(nextDayStart(bounds[bounds.length - 1]!));
  const dayCount = bounds.length - 1;
  const yearStart = bounds[0]!;
  const counts = Array.from({ length: dayCount }, () => 0);
  const busyMinutes = Array.from({ length: dayCount }, () => 0);
  const holidays: (string | undefined)[] = Array.from({ length: dayCount }, () => undefined);

  for (const event of events) {
    if (!(event.start < yearEnd) || !(event.end > yearStart)) continue;
    if (event.kind === "holiday") {
      for (let i = dayIndex(bounds, Math.max(event.start, yearStart)); i < dayCount && bounds[i]! < event.end; i++) {
        holidays[i] = event.title;
      }
      continue;
    }
    if (event.start >= yearStart) counts[dayIndex(bounds, event.start)]!++;
    if (event.allDay || !countsAsBusy(event, settings)) continue;
    for (let i = dayIndex(bounds, Math.max(event.start, yearStart)); i < dayCount && bounds[i]! < event.end; i++) {
      const covered = Math.min(event.end, bounds[i + 1]!) - Math.max(event.start, bounds[i]!);
      if (covered > 0) busyMinutes[i]! += covered / MINUTE;
    }
  }
  return { year, days: bounds.slice(0, dayCount), counts, busyMinutes, holidays };
}
