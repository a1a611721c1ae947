// The labels of the time grid's hour gutter for a second zone.
import { atMinutes } from "../i18n/dates";
import { hourLabel } from "../i18n/format";
import { isHour12 } from "../i18n/translate";
import { wallParts } from "../zones/zones";

const pad = (n: number) => String(n).padStart(2, "0");

/** The second zone's wall clock at an instant, as an hour label that keeps the zone's minutes (Kolkata, Kathmandu). */
export function secondaryHourLabel(instant: number, zone: string): string {
  const { hour, minute } = wallParts(instant, zone);
  if (minute === 0) return hourLabel(hour);
  if (!isHour12()) return `${pad(hour)}:${pad(minute)}`;
  return `${hour % 12 === 0 ? 12 : hour % 12}:${pad(minute)} ${hour < 12 ? "AM" : "PM"}`;
}

/** The second zone's labels of the hour lines 1 to 23 of the grid's first day. */
export function secondaryGutterLabels(firstDay: number, zone: string): string[] {
  return Array.from({ length: 23 }, (_, i) => secondaryHourLabel(atMinutes(firstDay, (i + 1) * 60), zone));
}
