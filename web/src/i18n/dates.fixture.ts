// Zones and clock-change days for tests that must hold wherever they run.
import { DAY, dayStartAfter, nextDayStart, startOfDay } from "./dates";

/**
 * Zones whose rules the day arithmetic must survive besides the one the tests
 * run in: a change at 01:00 UTC, one west of Greenwich, a 30-minute change,
 * and one whose midnight is skipped.
 */
export const clockChangeZones = ["Europe/Lisbon", "America/New_York", "Australia/Lord_Howe", "America/Santiago"] as const;

/** Time allowed to a test that repeats its cases in several zones, on a busy machine. */
export const zoneLoopTimeout = 30_000;

/**
 * Runs `fn` with the process's zone set to `zone` (Node reads TZ again when it
 * changes), then puts the zone back. Without a zone, runs in the current one.
 * Formatters made before the change keep their zone: only plain Date
 * arithmetic follows.
 */
export async function inZone<T>(zone: string | undefined, fn: () => T | Promise<T>): Promise<T> {
  if (zone === undefined) return fn();
  const before = process.env.TZ;
  process.env.TZ = zone;
  try {
    return await fn();
  } finally {
    if (before === undefined) delete process.env.TZ;
    else process.env.TZ = before;
  }
}

/** The first day of the year shorter than 24 hours and the first one longer, in the current zone. */
export function clockChangeDays(year: number): { short?: number; long?: number } {
  const found: { short?: number; long?: number } = {};
  const end = startOfDay(new Date(year + 1, 0, 1, 12).getTime());
  for (let day = startOfDay(new Date(year, 0, 1, 12).getTime()); day < end; day = nextDayStart(day)) {
    const length = nextDayStart(day) - day;
    if (length < DAY) found.short ??= day;
    if (length > DAY) found.long ??= day;
  }
  return found;
}

/**
 * The clock change inside a day of the current zone: the first instant of the
 * new offset and the minutes the clocks jump (negative when they go back).
 */
export function clockChangeIn(day: number): { at: number; shift: number } | undefined {
  const offset = (instant: number) => -new Date(instant).getTimezoneOffset();
  let low = day;
  let high = nextDayStart(day) - 1;
  if (offset(low) === offset(high)) return undefined;
  // The offset changes once between low and high: bisect to the millisecond.
  while (high - low > 1) {
    const mid = Math.floor((low + high) / 2);
    if (offset(mid) === offset(low)) low = mid;
    else high = mid;
  }
  return { at: high, shift: offset(high) - offset(low) };
}

/** First instants of the days in [fromYear, toYear] whose local midnight does not exist, in the current zone. */
export function skippedMidnights(fromYear: number, toYear: number): number[] {
  const found: number[] = [];
  const end = new Date(toYear + 1, 0, 1, 12).getTime();
  const offset = (instant: number) => new Date(instant).getTimezoneOffset();
  // Week by week; only a week in which the offset changes is looked at day by day.
  for (let week = startOfDay(new Date(fromYear, 0, 1, 12).getTime()); week < end; week = dayStartAfter(week, 7)) {
    if (offset(week) === offset(dayStartAfter(week, 7))) continue;
    for (let i = 1; i <= 7; i++) {
      const day = dayStartAfter(week, i);
      const d = new Date(day);
      if (day < end && (d.getHours() !== 0 || d.getMinutes() !== 0)) found.push(day);
    }
  }
  return found;
}
