import { describe, expect, it } from "vitest";
import { setLanguage, translate } from "../i18n/translate";
import { clockDayKey, clockOffsetText, isWorkingTime, wallHour } from "./cards";

const work = { workStart: 540, workEnd: 1080, workDays: [1, 2, 3, 4, 5] };
// Monday 15 January 2024, 20:00 in Lisbon (UTC+0 in winter).
const winterEvening = Date.UTC(2024, 0, 15, 20);

describe("clock cards", () => {
  setLanguage("pt");
  it.each([
    ["Tokyo from Lisbon in winter", "Asia/Tokyo", "Europe/Lisbon", "+9 h", "amanhã"],
    ["Kolkata, five and a half hours ahead", "Asia/Kolkata", "Europe/Lisbon", "+5 h 30", "amanhã"],
    ["New York, behind", "America/New_York", "Europe/Lisbon", "\u22125 h", "hoje"],
    ["the same zone", "Europe/Lisbon", "Europe/Lisbon", "", "hoje"],
    ["Honolulu seen from Tokyo", "Pacific/Honolulu", "Asia/Tokyo", "\u221219 h", "ontem"],
  ])("%s", (_name, zone, local, offset, day) => {
    expect(clockOffsetText(winterEvening, zone, local)).toBe(offset);
    expect(translate(clockDayKey(winterEvening, zone, local))).toBe(day);
  });

  it.each([
    // The user's hours applied to the zone's own wall time.
    ["New York at 15:00 on Monday", "America/New_York", true],
    ["Lisbon at 20:00, after hours", "Europe/Lisbon", false],
    ["Tokyo at 05:00 on Tuesday, before hours", "Asia/Tokyo", false],
    ["Los Angeles at 12:00 on Monday", "America/Los_Angeles", true],
  ])("working mark: %s", (_name, zone, working) => {
    expect(isWorkingTime(winterEvening, zone, work)).toBe(working);
  });

  it("marks the end of the working hours as outside and its start inside", () => {
    const lisbon = "Europe/Lisbon";
    expect(isWorkingTime(Date.UTC(2024, 0, 15, 18), lisbon, work)).toBe(false);
    expect(isWorkingTime(Date.UTC(2024, 0, 15, 9), lisbon, work)).toBe(true);
    expect(isWorkingTime(Date.UTC(2024, 0, 14, 12), lisbon, work)).toBe(false);
  });

  it("gives the fractional hour of the zone", () => {
    expect(wallHour(Date.UTC(2024, 0, 15, 20, 45), "Asia/Kolkata")).toBeCloseTo(2.25);
  });
});
