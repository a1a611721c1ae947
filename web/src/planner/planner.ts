// The time-zone planner's rows, hour columns, cell texts and shared working
// hours for one shown day. React-free.
import { type WorkHours, isWorkingTime } from "../clocks/cards";
import { nextDayStart, HOUR } from "../i18n/dates";
import { formatDate, formatTime, weekdayShortInZone } from "../i18n/format";
import { countsAsBusy } from "../model/events";
import type { Event } from "../model/records";
import type { Clock, Settings } from "../store/settings";
import { cityName, isValidZone, sameZone, wallParts, zonedToUtc, zoneOffset } from "../zones/zones";

export interface PlannerRow {
  /** The list entry it comes from. */
  key: string;
  label: string;
  tz: string;
  /** The zone is the page's own zone. */
  local: boolean;
}

/** The list the rows come from: the stored entries, or while there are none the clocks. */
export function plannerEntries(zones: readonly string[], clocks: readonly Clock[]): string[] {
  return zones.length > 0 ? [...zones] : clocks.map((clock) => `${clock.label}|${clock.tz}`);
}

/** "label|zone" gives its label and zone; a bare zone its city name and itself. */
export function parseEntry(entry: string): { label: string; tz: string } {
  const bar = entry.indexOf("|");
  if (bar < 0) return { label: cityName(entry), tz: entry };
  return { label: entry.slice(0, bar), tz: entry.slice(bar + 1) };
}

/**
 * The local row first (one only, added when no entry is local), then the
 * others by their offset at the day's start, smallest first. Entries whose
 * zone the platform rejects are left out of what is drawn.
 */
export function plannerRows(entries: readonly string[], localZone: string, dayStart: number): PlannerRow[] {
  const rows: PlannerRow[] = [];
  for (const key of entries) {
    const { label, tz } = parseEntry(key);
    if (!isValidZone(tz)) continue;
    rows.push({ key, label, tz, local: sameZone(tz, localZone) });
  }
  const local = rows.find((row) => row.local) ?? { key: `local|${localZone}`, label: cityName(localZone), tz: localZone, local: true };
  const offsets = new Map<PlannerRow, number>();
  const others = rows.filter((row) => !row.local);
  for (const row of others) offsets.set(row, zoneOffset(row.tz, dayStart));
  others.sort((a, b) => offsets.get(a)! - offsets.get(b)!);
  return [local, ...others];
}

/**
 * The instants of the local wall times 0:00 to 23:00 of the shown day. Where
 * the zone skips midnight, 0:00 would fall on the evening before; the column
 * starts with the day instead.
 */
export function plannerColumns(dayStart: number, localZone: string): number[] {
  const wall = wallParts(dayStart, localZone);
  return Array.from({ length: 24 }, (_, hour) => Math.max(dayStart, zonedToUtc(wall.year, wall.month, wall.day, hour, 0, 0, localZone)));
}

export type CellText = { weekday: string; day: number } | { hour: string };

/** At midnight the zone's weekday over the day of the month; else the hour, with minutes when not zero. */
export function cellText(instant: number, zone: string): CellText {
  const wall = wallParts(instant, zone);
  if (wall.hour === 0) return { weekday: weekdayShortInZone(instant, zone), day: wall.day };
  return { hour: wall.minute === 0 ? String(wall.hour) : `${wall.hour}:${String(wall.minute).padStart(2, "0")}` };
}

/** The fractional hour whose sky colours a cell: its wall time plus half an hour. */
export function cellSkyHour(instant: number, zone: string): number {
  const wall = wallParts(instant, zone);
  return wall.hour + wall.minute / 60 + 0.5;
}

/** The columns that are working time in every row's zone. */
export function sharedColumns(rows: readonly PlannerRow[], columns: readonly number[], work: WorkHours): boolean[] {
  return columns.map((instant) => rows.every((row) => isWorkingTime(instant, row.tz, work)));
}

/** Runs of consecutive shared columns, each from its first hour to the hour after its last. */
export function sharedRuns(shared: readonly boolean[], columns: readonly number[], dayEnd: number): { start: number; end: number }[] {
  const runs: { start: number; end: number }[] = [];
  for (let n = 0; n < shared.length; n++) {
    if (!shared[n]) continue;
    let last = n;
    while (last + 1 < shared.length && shared[last + 1]) last++;
    runs.push({ start: columns[n]!, end: last + 1 < columns.length ? columns[last + 1]! : dayEnd });
    n = last;
  }
  return runs;
}

/** "09:00–13:00, 14:00–15:00" in the page's zone. */
export function runsText(runs: readonly { start: number; end: number }[], zone: string): string {
  return runs.map((run) => `${formatTime(run.start, zone)}\u2013${formatTime(run.end, zone)}`).join(", ");
}

export interface BusyBlock {
  event: Event;
  /** Share of 24 hours from the day's start. */
  left: number;
  width: number;
}

/** The user's busy timed events over the day, placed at their overlap with it. */
export function busyBlocks(events: readonly Event[], dayStart: number, settings: Pick<Settings, "sources">): BusyBlock[] {
  const dayEnd = nextDayStart(dayStart);
  const day = 24 * HOUR;
  const blocks: BusyBlock[] = [];
  for (const event of events) {
    if (event.allDay || event.end <= dayStart || event.start >= dayEnd || !countsAsBusy(event, settings)) continue;
    const start = Math.max(event.start, dayStart);
    const end = Math.min(event.end, dayEnd);
    blocks.push({ event, left: (start - dayStart) / day, width: (end - start) / day });
  }
  return blocks.sort((a, b) => a.left - b.left);
}

/** The short weekday, day and short month of the instant in the zone. */
export function zoneDayText(instant: number, zone: string): string {
  const month = formatDate(instant, { month: "short", timeZone: zone }).replace(".", "");
  return `${weekdayShortInZone(instant, zone)} ${wallParts(instant, zone).day} ${month}`;
}

/** One line per row for the clipboard: the time there, the label and the day there in brackets. */
export function selectedTimesText(rows: readonly PlannerRow[], instant: number): string {
  return rows.map((row) => `${formatTime(instant, row.tz)} ${row.label} (${zoneDayText(instant, row.tz)})`).join("\n");
}
