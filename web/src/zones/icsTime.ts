// Instants of ICS start and end values.
import ICAL from "ical.js";
import { parseDateKey } from "../i18n/dates";
import { resolveZoneName, zonedToUtc } from "./zones";

type IcalTime = InstanceType<typeof ICAL.Time>;

function pad(n: number, width = 2): string {
  return String(n).padStart(width, "0");
}

/** Whether the parser placed the time in a zone it can convert (UTC or one the feed defines). */
function placedInKnownZone(time: IcalTime): boolean {
  const zone = time.zone;
  return zone !== undefined && zone !== null && zone !== ICAL.Timezone.localTimezone && zone.tzid !== "floating";
}

/**
 * The instant of an ICS date or date-time. A date is local midnight; a time
 * the parser could not place (floating, or a zone the feed does not define)
 * is read in the property's zone, else the calendar's, else on the computer's
 * own calendar.
 */
export function icsTimeToInstant(value: IcalTime, zoneName?: string | null, calendarZone?: string | null): number {
  if (value.isDate) return parseDateKey(`${pad(value.year, 4)}-${pad(value.month)}-${pad(value.day)}`);
  if (placedInKnownZone(value)) return value.toJSDate().getTime();
  const zone = resolveZoneName(zoneName) ?? resolveZoneName(calendarZone);
  if (zone) return zonedToUtc(value.year, value.month, value.day, value.hour, value.minute, value.second, zone);
  const local = new Date(2000, 0, 1);
  local.setFullYear(value.year, value.month - 1, value.day);
  local.setHours(value.hour, value.minute, value.second, 0);
  return local.getTime();
}
