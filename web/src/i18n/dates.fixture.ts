// Zones and clock-change days for tests that must hold wherever they run.
import { DAY, nextDayStart, startOfDay } from "./dates";

/**
 * Zones whose rules the day arithmetic must survive besides the one the tests
 * run in: a change at 01:00 UTC, one west of Greenwich, a 30-minute change,
 * and one whose midnight is skipped.
 */
export const clockChangeZones = ["Europe/Lisbon", "America/New_York", "Australia/Lord_Howe", "America/Santiago"] as const;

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

/** First instants of the days in [fromYear, toYear] whose local midnight does not exist, in the current zone. */
export function skippedMidnights(fromYear: number, toYear: number): number[] {
  const found: number[] = [];
  const end = new Date(toYear + 1, 0, 1, 12).getTime();
  for (let day = startOfDay(new Date(fromYear, 0, 1, 12).getTime()); day < end; day = nextDayStart(day)) {
    const d = new Date(day);
    if (d.getHours() !== 0 || d.getMinutes() !== 0) found.push(day);
  }
  return found;
}
