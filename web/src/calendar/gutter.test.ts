import { afterEach, describe, expect, it } from "vitest";
import { addDays, atMinutes, startOfDay } from "../i18n/dates";
import { setHour12 } from "../i18n/translate";
import { secondaryGutterLabels, secondaryHourLabel } from "./gutter";

afterEach(() => setHour12(false));

// Zones whose offset is not a whole number of hours, with the minutes their clocks show on a whole UTC hour.
const zones = [
  ["Asia/Kolkata", 30],
  ["Asia/Kathmandu", 45],
  ["Australia/Adelaide", 30],
  ["Pacific/Chatham", 45],
] as const;

describe("secondaryHourLabel", () => {
  // 8 May 2026 08:00 UTC; 4 and 6 April 2026 straddle Adelaide's and Chatham's change back to standard time.
  const may = Date.UTC(2026, 4, 8, 8);
  const beforeChange = Date.UTC(2026, 3, 4, 8);
  const afterChange = Date.UTC(2026, 3, 6, 8);
  it.each([
    [may, "Asia/Kolkata", "13:30", "1:30 PM"],
    [may, "Asia/Kathmandu", "13:45", "1:45 PM"],
    [may, "Australia/Adelaide", "17:30", "5:30 PM"],
    [may, "Pacific/Chatham", "20:45", "8:45 PM"],
    [beforeChange, "Australia/Adelaide", "18:30", "6:30 PM"],
    [afterChange, "Australia/Adelaide", "17:30", "5:30 PM"],
    [beforeChange, "Pacific/Chatham", "21:45", "9:45 PM"],
    [afterChange, "Pacific/Chatham", "20:45", "8:45 PM"],
    [Date.UTC(2026, 4, 8, 18), "Asia/Kolkata", "23:30", "11:30 PM"],
    [Date.UTC(2026, 4, 8, 19), "Asia/Kolkata", "00:30", "12:30 AM"],
    [Date.UTC(2026, 4, 8, 6), "Asia/Kolkata", "11:30", "11:30 AM"],
    [Date.UTC(2026, 4, 8, 7), "Asia/Kolkata", "12:30", "12:30 PM"],
    [may, "Asia/Tokyo", "17:00", "5 PM"],
  ])("%s in %s reads %s, or %s on a 12-hour clock", (instant, zone, h24, h12) => {
    expect(secondaryHourLabel(instant, zone)).toBe(h24);
    setHour12(true);
    expect(secondaryHourLabel(instant, zone)).toBe(h12);
  });
});

/** The first day of 2026 on which the local clock changes, if the local zone has one. */
function localClockChangeDay(): number | undefined {
  let day = startOfDay(new Date(2026, 0, 1).getTime());
  for (let i = 0; i < 366; i++, day = addDays(day, 1)) {
    if (new Date(day).getTimezoneOffset() !== new Date(addDays(day, 1)).getTimezoneOffset()) return day;
  }
  return undefined;
}

const minuteIn = (instant: number, zone: string) =>
  Number(new Intl.DateTimeFormat("en-GB", { timeZone: zone, minute: "2-digit" }).format(instant));

describe("secondaryGutterLabels across a clock change of the local zone", () => {
  const change = localClockChangeDay();
  const days = [startOfDay(new Date(2026, 4, 8).getTime()), ...(change === undefined ? [] : [addDays(change, -1), change, addDays(change, 1)])];
  const cases = days.flatMap((day) => zones.flatMap(([zone, minute]) => [false, true].map((hour12) => [day, zone, minute, hour12] as const)));

  it.each(cases)("day %s, %s (%i), 12-hour %s: every line shows the zone's own minutes", (day, zone, minute, hour12) => {
    setHour12(hour12);
    const labels = secondaryGutterLabels(day, zone);
    expect(labels).toHaveLength(23);
    // A 12-hour label of a whole hour has no minutes ("8 PM").
    const shape = hour12 ? /^(?:[1-9]|1[0-2])(?::(\d\d))? [AP]M$/ : /^(?:[01]\d|2[0-3]):(\d\d)$/;
    labels.forEach((label, i) => {
      const instant = atMinutes(day, (i + 1) * 60);
      const match = shape.exec(label);
      expect(match, label).not.toBeNull();
      const shown = Number(match![1] ?? 0);
      expect(shown).toBe(minuteIn(instant, zone));
      if (hour12) expect(match![1] === undefined, label).toBe(shown === 0);
      // On a local clock of whole hours these zones always show the same minutes.
      if (new Date(instant).getTimezoneOffset() % 60 === 0) expect(shown).toBe(minute);
    });
  });
});
