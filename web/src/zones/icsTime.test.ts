import ICAL from "ical.js";
import { describe, expect, it } from "vitest";
import { icsTimeToInstant } from "./icsTime";

/** The DTSTART of a one-event feed, as the parser gives it. */
function dtstart(line: string, extra = ""): InstanceType<typeof ICAL.Time> {
  const text = ["BEGIN:VCALENDAR", "VERSION:2.0", extra, "BEGIN:VEVENT", "UID:x", line, "END:VEVENT", "END:VCALENDAR"]
    .filter(Boolean)
    .join("\r\n");
  const calendar = new ICAL.Component(ICAL.parse(text));
  return calendar.getFirstSubcomponent("vevent")!.getFirstPropertyValue("dtstart") as InstanceType<typeof ICAL.Time>;
}

const berlinZone = [
  "BEGIN:VTIMEZONE",
  "TZID:Custom Berlin",
  "BEGIN:STANDARD",
  "DTSTART:19701025T030000",
  "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
  "TZOFFSETFROM:+0200",
  "TZOFFSETTO:+0100",
  "END:STANDARD",
  "BEGIN:DAYLIGHT",
  "DTSTART:19700329T020000",
  "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
  "TZOFFSETFROM:+0100",
  "TZOFFSETTO:+0200",
  "END:DAYLIGHT",
  "END:VTIMEZONE",
].join("\r\n");

describe("icsTimeToInstant", () => {
  it.each([
    ["a date: local midnight", "DTSTART;VALUE=DATE:20240601", "", undefined, undefined, new Date(2024, 5, 1).getTime()],
    ["UTC", "DTSTART:20240601T090000Z", "", undefined, undefined, Date.UTC(2024, 5, 1, 9)],
    ["a zone the feed defines", "DTSTART;TZID=Custom Berlin:20240601T090000", berlinZone, undefined, undefined, Date.UTC(2024, 5, 1, 7)],
    ["an undefined zone name resolved", "DTSTART;TZID=Asia/Kolkata:20240601T090000", "", "Asia/Kolkata", undefined, Date.UTC(2024, 5, 1, 3, 30)],
    ["a Windows zone name", "DTSTART;TZID=India Standard Time:20240601T090000", "", "India Standard Time", undefined, Date.UTC(2024, 5, 1, 3, 30)],
    ["floating in the calendar's zone", "DTSTART:20240601T090000", "", undefined, "Asia/Tokyo", Date.UTC(2024, 5, 1, 0)],
    ["floating on the local calendar", "DTSTART:20240601T090000", "", undefined, undefined, new Date(2024, 5, 1, 9).getTime()],
    ["an unknown zone and no calendar zone", "DTSTART;TZID=Nowhere:20240601T090000", "", "Nowhere", "Nowhere/Else", new Date(2024, 5, 1, 9).getTime()],
  ])("%s", (_, line, extra, zoneName, calendarZone, expected) => {
    expect(icsTimeToInstant(dtstart(line, extra), zoneName, calendarZone)).toBe(expected);
  });
});
