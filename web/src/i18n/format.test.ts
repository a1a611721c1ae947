import { afterEach, describe, expect, it } from "vitest";
import {
  dateFormatter,
  dateRangeText,
  dayMonthText,
  durationText,
  formatTime,
  formatTimeRange,
  hourLabel,
  monthShort,
  relativeDayText,
  weekdayShort,
  weekdayShortInZone,
} from "./format";
import { setHour12, setLanguage } from "./translate";

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min).getTime();

afterEach(() => {
  setLanguage("pt");
  setHour12(false);
});

describe("durationText", () => {
  it.each([
    [0, "0 min"],
    [45, "45 min"],
    [59.4, "59 min"],
    [59.6, "1 h"],
    [60, "1 h"],
    [65, "1 h 05"],
    [125, "2 h 05"],
    [150, "2 h 30"],
    [1440, "24 h"],
  ])("%d minutes → %s", (minutes, expected) => {
    expect(durationText(minutes)).toBe(expected);
  });
});

describe("hourLabel", () => {
  it.each([
    [false, 0, "00:00"],
    [false, 9, "09:00"],
    [false, 12, "12:00"],
    [false, 23, "23:00"],
    [true, 0, "12 AM"],
    [true, 9, "9 AM"],
    [true, 12, "12 PM"],
    [true, 15, "3 PM"],
    [true, 23, "11 PM"],
  ])("12-hour %s, hour %i → %s", (flag, hour, expected) => {
    setHour12(flag);
    expect(hourLabel(hour)).toBe(expected);
  });
});

describe("formatTime", () => {
  it.each([
    ["pt", false, local(2024, 12, 3, 0, 5), "00:05"],
    ["en", false, local(2024, 12, 3, 9, 30), "09:30"],
    ["en", false, local(2024, 12, 3, 23, 59), "23:59"],
  ])("%s, 12-hour %s: %i → %s", (language, flag, instant, expected) => {
    setLanguage(language);
    setHour12(flag);
    expect(formatTime(instant)).toBe(expected);
  });

  it("uses the locale's 12-hour form with the flag", () => {
    setLanguage("en");
    setHour12(true);
    expect(formatTime(local(2024, 12, 3, 15, 30)).toLowerCase()).toMatch(/^0?3:30\s?pm$/);
  });

  it("formats in the given zone", () => {
    const instant = Date.UTC(2024, 11, 3, 8, 5);
    expect(formatTime(instant, "UTC")).toBe("08:05");
    expect(formatTime(instant, "Asia/Kolkata")).toBe("13:35");
    expect(formatTime(instant, "America/New_York")).toBe("03:05");
  });
});

describe("formatTimeRange", () => {
  it("joins both times with an en dash and no spaces", () => {
    expect(formatTimeRange(local(2024, 12, 3, 9), local(2024, 12, 3, 10, 30))).toBe("09:00–10:30");
  });
});

describe("weekdayShort", () => {
  it.each([
    ["en", local(2024, 12, 3, 12), "Tue"],
    ["en", local(2024, 12, 8, 12), "Sun"],
  ])("%s: %i → %s", (language, instant, expected) => {
    setLanguage(language);
    expect(weekdayShort(instant)).toBe(expected);
  });

  it("never keeps a full stop of the abbreviation", () => {
    for (const language of ["pt", "en"]) {
      setLanguage(language);
      for (let d = 2; d < 9; d++) expect(weekdayShort(local(2024, 12, d, 12))).not.toMatch(/^[^.]*\.$/);
    }
  });
});

describe("weekdayShortInZone", () => {
  it.each([
    ["pt", Date.UTC(2024, 11, 3, 20), "Asia/Tokyo", "qua"],
    ["pt", Date.UTC(2024, 11, 3, 20), "UTC", "ter"],
    ["en", Date.UTC(2024, 11, 3, 2), "America/New_York", "Mon"],
  ])("%s: %i in %s → %s", (language, instant, zone, expected) => {
    setLanguage(language);
    expect(weekdayShortInZone(instant, zone)).toBe(expected);
  });
});

describe("monthShort", () => {
  it.each([
    ["pt", local(2024, 12, 3), "dez"],
    ["pt", local(2024, 5, 3), "mai"],
    ["en", local(2024, 12, 3), "Dec"],
  ])("%s: %i → %s", (language, instant, expected) => {
    setLanguage(language);
    expect(monthShort(instant)).toBe(expected);
  });
});

describe("dayMonthText", () => {
  it.each([
    [local(2024, 12, 3, 22), false, "3 Dec"],
    [local(2024, 12, 3, 22), true, "3 Dec 2024"],
  ])("%i with year %s → %s", (instant, withYear, expected) => {
    setLanguage("en");
    expect(dayMonthText(instant, withYear)).toBe(expected);
  });
});

describe("dateRangeText", () => {
  it.each([
    ["same month", local(2024, 12, 3), local(2024, 12, 9), "3–9 Dec 2024"],
    ["same year", local(2024, 11, 28), local(2024, 12, 4), "28 Nov – 4 Dec 2024"],
    ["other years", local(2024, 12, 30), local(2025, 1, 2), "30 Dec 2024 – 2 Jan 2025"],
  ])("%s", (_, a, b, expected) => {
    setLanguage("en");
    expect(dateRangeText(a, b)).toBe(expected);
  });

  it("uses the Portuguese month abbreviations in Portuguese", () => {
    expect(dateRangeText(local(2024, 11, 28), local(2024, 12, 4))).toBe("28 nov – 4 dez 2024");
  });
});

describe("relativeDayText", () => {
  const now = local(2024, 12, 4, 23, 30);
  it.each([
    ["pt", local(2024, 12, 4, 0, 10), "hoje"],
    ["pt", local(2024, 12, 5, 0, 10), "amanhã"],
    ["en", local(2024, 12, 3, 23, 59), "yesterday"],
    ["en", local(2024, 12, 6, 9), "Fri 6 Dec"],
  ])("%s: %i → %s", (language, instant, expected) => {
    setLanguage(language);
    expect(relativeDayText(instant, now)).toBe(expected);
  });
});

describe("dateFormatter", () => {
  it("keeps one formatter per locale and options", () => {
    const options = { month: "long" } as const;
    const first = dateFormatter(options);
    expect(dateFormatter({ month: "long" })).toBe(first);
    expect(dateFormatter({ month: "short" })).not.toBe(first);
    setLanguage("en");
    const english = dateFormatter(options);
    expect(english).not.toBe(first);
    expect(english.resolvedOptions().locale).toBe("en-GB");
    expect(first.format(local(2024, 12, 3))).toBe("dezembro");
  });
});
