// Day arithmetic on the computer's local calendar. Instants are epoch ms.
// Days are never added as a fixed number of milliseconds: days of 23 or 25
// hours exist wherever summer time does.

export const MINUTE = 60_000;
export const HOUR = 3_600_000;
export const DAY = 86_400_000;

/** Local midnight (or the first instant of the day where midnight is skipped). */
function localDate(year: number, month: number, day: number): number {
  const d = new Date(2000, 0, 1, 0, 0, 0, 0);
  // setFullYear keeps years below 100 as they are (the constructor maps them to 19xx).
  d.setFullYear(year, month, day);
  return d.getTime();
}

export function startOfDay(instant: number): number {
  const d = new Date(instant);
  return localDate(d.getFullYear(), d.getMonth(), d.getDate());
}

/** The same local wall time n calendar days later. */
export function addDays(instant: number, n: number): number {
  const d = new Date(instant);
  d.setDate(d.getDate() + n);
  return d.getTime();
}

/**
 * The first instant of the local calendar day after the instant's day. Not
 * addDays(startOfDay, 1): where a day's midnight is skipped its start is 01:00,
 * and the same wall time a day later is an hour into the next day.
 */
export function nextDayStart(instant: number): number {
  return dayStartAfter(instant, 1);
}

/** The first instant of the local calendar day n days after the instant's day. */
export function dayStartAfter(instant: number, n: number): number {
  const d = new Date(instant);
  return localDate(d.getFullYear(), d.getMonth(), d.getDate() + n);
}

/**
 * The instant whose local wall clock reads the instant's, moved by n calendar
 * days and m minutes: a move across a change of summer time keeps the time of
 * day instead of the distance in milliseconds.
 */
export function shiftWallClock(instant: number, days: number, minutes: number): number {
  const d = new Date(instant);
  // Wall-time arithmetic on a UTC copy, where every day has 24 hours.
  const wall = new Date(0);
  wall.setUTCFullYear(d.getFullYear(), d.getMonth(), d.getDate() + days);
  wall.setUTCHours(d.getHours(), d.getMinutes() + minutes, d.getSeconds(), d.getMilliseconds());
  const out = new Date(2000, 0, 1);
  out.setFullYear(wall.getUTCFullYear(), wall.getUTCMonth(), wall.getUTCDate());
  out.setHours(wall.getUTCHours(), wall.getUTCMinutes(), wall.getUTCSeconds(), wall.getUTCMilliseconds());
  return out.getTime();
}

/** Local midnight of the last day on or before the instant whose weekday is `weekStart` (0 Sunday). */
export function startOfWeek(instant: number, weekStart: number): number {
  const d = new Date(instant);
  const back = (d.getDay() - weekStart + 7) % 7;
  return localDate(d.getFullYear(), d.getMonth(), d.getDate() - back);
}

export function startOfMonth(instant: number): number {
  const d = new Date(instant);
  return localDate(d.getFullYear(), d.getMonth(), 1);
}

/** Local midnight of the same day n months later, clamped to the target month's last day. */
export function addMonths(instant: number, n: number): number {
  const d = new Date(instant);
  const first = new Date(localDate(d.getFullYear(), d.getMonth() + n, 1));
  const year = first.getFullYear();
  const month = first.getMonth();
  const lastDay = new Date(localDate(year, month + 1, 0)).getDate();
  return localDate(year, month, Math.min(d.getDate(), lastDay));
}

export function sameDay(a: number, b: number): boolean {
  return startOfDay(a) === startOfDay(b);
}

/** Whole days from a's day to b's day. */
export function dayDiff(a: number, b: number): number {
  return Math.round((startOfDay(b) - startOfDay(a)) / DAY);
}

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

/** YYYY-MM-DD of the local date. */
export function dateKey(instant: number): string {
  const d = new Date(instant);
  return `${String(d.getFullYear()).padStart(4, "0")}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** Local midnight of a YYYY-MM-DD text; a missing or zero month or day counts as 1. */
export function parseDateKey(text: string): number {
  const [y, m, d] = text.split("-").map((part) => Number.parseInt(part, 10));
  return localDate(y ?? Number.NaN, (m || 1) - 1, d || 1);
}

export function minutesOfDay(instant: number): number {
  const d = new Date(instant);
  return d.getHours() * 60 + d.getMinutes();
}

/** The day's local midnight with the clock set to `minutes`; 1440 gives the next midnight. */
export function atMinutes(day: number, minutes: number): number {
  const d = new Date(startOfDay(day));
  d.setHours(Math.floor(minutes / 60), minutes % 60, 0, 0);
  return d.getTime();
}

/** ISO 8601 week number of the local date (week 1 holds 4 January). */
export function isoWeek(instant: number): number {
  const d = new Date(instant);
  // Count days on a UTC copy of the local date, where every day is 24 hours long.
  const utc = Date.UTC(d.getFullYear(), d.getMonth(), d.getDate());
  const sinceMonday = (new Date(utc).getUTCDay() + 6) % 7;
  const thursday = utc + (3 - sinceMonday) * DAY;
  const jan4 = Date.UTC(new Date(thursday).getUTCFullYear(), 0, 4);
  const jan4SinceMonday = (new Date(jan4).getUTCDay() + 6) % 7;
  return 1 + Math.round(((thursday - jan4) / DAY - 3 + jan4SinceMonday) / 7);
}

/** HH:MM; hours are not wrapped (1440 gives 24:00). */
export function minutesToTime(minutes: number): string {
  return `${pad2(Math.floor(minutes / 60))}:${pad2(minutes % 60)}`;
}

/** Minutes of an H:MM text; missing or non-numeric parts count as 0. */
export function timeToMinutes(text: string): number {
  const [h, m] = text.split(":").map((part) => Number.parseInt(part, 10));
  return (h || 0) * 60 + (m || 0);
}
