// The free windows as a text to paste into an e-mail. React-free.
import { formatDate, formatTime, durationText } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { FreeDay, Interval } from "../model/freeSlots";

/** The key of a slot left out of the text: its start and end joined by "-". */
export function slotKey(slot: Interval): string {
  return `${slot.start}-${slot.end}`;
}

/** The days without the slots left out. */
export function withoutLeftOut(days: readonly FreeDay[], leftOut: ReadonlySet<string>): FreeDay[] {
  if (leftOut.size === 0) return days as FreeDay[];
  return days.map((day) => ({ day: day.day, slots: day.slots.filter((slot) => !leftOut.has(slotKey(slot))) }));
}

function capitalise(text: string): string {
  return text.charAt(0).toLocaleUpperCase() + text.slice(1);
}

const range = (slot: Interval, zone?: string) => `${formatTime(slot.start, zone)}\u2013${formatTime(slot.end, zone)}`;

/**
 * The intro line with the zone labels, an empty line, then per day with slots
 * its long date and one line per slot in the page's zone, with the other
 * zones' times in brackets. Lines end with a line feed between them.
 */
export function availabilityText(
  days: readonly FreeDay[],
  zones: readonly string[],
  localLabel: string,
  labelOf: (zone: string) => string,
): string {
  const labels = [localLabel, ...zones.map(labelOf)].join(" / ");
  const lines = [`${translate("av.intro")} (${labels}):`, ""];
  for (const day of days) {
    if (day.slots.length === 0) continue;
    lines.push(capitalise(formatDate(day.day, { weekday: "long", day: "numeric", month: "long" })));
    for (const slot of day.slots) {
      let line = `  ${range(slot)}`;
      if (zones.length > 0) {
        const others = zones.map((zone) => `${range(slot, zone)} ${labelOf(zone)}`).join(", ");
        line += ` ${localLabel} (${others})`;
      }
      lines.push(line);
    }
  }
  return lines.join("\n");
}

/** "{n} janelas, {h} no total" over every slot of the days. */
export function availabilitySummary(days: readonly FreeDay[]): string {
  let count = 0;
  let minutes = 0;
  for (const day of days) {
    for (const slot of day.slots) {
      count++;
      minutes += (slot.end - slot.start) / 60_000;
    }
  }
  return translate("av.slots", { n: count, h: durationText(minutes) });
}
