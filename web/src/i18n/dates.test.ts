import { describe, expect, it } from "vitest";
import {
  DAY,
  addDays,
  addMonths,
  atMinutes,
  dateKey,
  dayDiff,
  dayStartAfter,
  isoWeek,
  minutesOfDay,
  minutesToTime,
  nextDayStart,
  parseDateKey,
  sameDay,
  shiftWallClock,
  startOfDay,
  startOfMonth,
  startOfWeek,
  timeToMinutes,
} from "./dates";
import { skippedMidnights } from "./dates.fixture";

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min).getTime();

/** Local midnights of the days in the year that are not 24 hours long (none in zones without summer time). */
function shortAndLongDays(year: number): { short?: number; long?: number } {
  const found: { short?: number; long?: number } = {};
  for (let i = 0; i < 366; i++) {
    const start = new Date(year, 0, 1 + i).getTime();
    const end = new Date(year, 0, 2 + i).getTime();
    if (end - start < DAY) found.short ??= start;
    if (end - start > DAY) found.long ??= start;
  }
  return found;
}
const dst = shortAndLongDays(2024);

const skipped = skippedMidnights(2000, 2030);
const hasDst = dst.short !== undefined && dst.long !== undefined;

describe("startOfDay", () => {
  it.each([
    [local(2024, 3, 15, 13, 45), local(2024, 3, 15)],
    [local(2024, 3, 15), local(2024, 3, 15)],
    [local(2024, 12, 31, 23, 59), local(2024, 12, 31)],
  ])("%i → %i", (instant, expected) => {
    expect(startOfDay(instant)).toBe(expected);
  });
});

describe("addDays", () => {
  it.each([
    [local(2024, 1, 31, 10, 30), 1, local(2024, 2, 1, 10, 30)],
    [local(2024, 3, 1, 8), -1, local(2024, 2, 29, 8)],
    [local(2024, 12, 30, 23), 3, local(2025, 1, 2, 23)],
  ])("%i + %i days → %i", (instant, n, expected) => {
    expect(addDays(instant, n)).toBe(expected);
  });

  it.runIf(hasDst)("keeps the wall time across the change to and from summer time", () => {
    for (const day of [dst.short!, dst.long!]) {
      const before = atMinutes(addDays(day, -1), 12 * 60);
      const after = addDays(before, 2);
      expect(new Date(after).getHours()).toBe(12);
      expect(dayDiff(before, after)).toBe(2);
    }
  });
});

describe("nextDayStart and dayStartAfter", () => {
  it.each([
    [local(2024, 3, 15, 13, 45), local(2024, 3, 16)],
    [local(2024, 3, 15), local(2024, 3, 16)],
    [local(2024, 12, 31, 23, 59), local(2025, 1, 1)],
    [local(2024, 2, 28, 12), local(2024, 2, 29)],
  ])("nextDayStart of %i is %i", (instant, expected) => {
    expect(nextDayStart(instant)).toBe(expected);
  });

  it.each([
    [local(2024, 3, 15, 13), 0, local(2024, 3, 15)],
    [local(2024, 3, 15, 13), 3, local(2024, 3, 18)],
    [local(2024, 3, 1, 8), -1, local(2024, 2, 29)],
  ])("dayStartAfter(%i, %i) is %i", (instant, n, expected) => {
    expect(dayStartAfter(instant, n)).toBe(expected);
  });

  it("walks every day of 2024 one calendar day at a time, whatever the zone", () => {
    let day = startOfDay(local(2024, 1, 1));
    for (let i = 0; i < 366; i++) day = nextDayStart(day);
    expect(dateKey(day)).toBe("2025-01-01");
    expect(day).toBe(startOfDay(local(2025, 1, 1, 12)));
  });

  it.runIf(skipped.length > 0)("gives the first instant of the day after a skipped midnight, not 01:00 of the next", () => {
    for (const day of skipped) {
      const before = nextDayStart(day - 1);
      expect(before).toBe(day);
      const next = nextDayStart(day);
      expect(dayDiff(day, next)).toBe(1);
      expect(next).toBe(startOfDay(next));
      expect(next).toBeLessThan(addDays(day, 1));
    }
  });
});

describe("shiftWallClock", () => {
  it.each([
    ["a few minutes", local(2024, 5, 5, 9), 0, 30, local(2024, 5, 5, 9, 30)],
    ["days and minutes", local(2024, 5, 5, 9), 3, 90, local(2024, 5, 8, 10, 30)],
    ["minutes over midnight", local(2024, 5, 5, 23), 0, 120, local(2024, 5, 6, 1)],
    ["back over a month", local(2024, 3, 1, 0, 15), -1, -30, local(2024, 2, 28, 23, 45)],
  ])("%s", (_, instant, days, minutes, expected) => {
    expect(shiftWallClock(instant, days, minutes)).toBe(expected);
  });

  it.runIf(hasDst)("keeps the wall time across the change to and from summer time", () => {
    for (const day of [dst.short!, dst.long!]) {
      const before = atMinutes(addDays(day, -2), 9 * 60);
      const after = shiftWallClock(before, 4, 60);
      expect(minutesOfDay(after)).toBe(10 * 60);
      expect(dayDiff(before, after)).toBe(4);
      expect(shiftWallClock(after, -4, -60)).toBe(before);
    }
  });
});

describe("startOfWeek", () => {
  // 2024-12-04 is a Wednesday.
  it.each([
    [local(2024, 12, 4, 15), 1, local(2024, 12, 2)],
    [local(2024, 12, 4, 15), 0, local(2024, 12, 1)],
    [local(2024, 12, 2, 0), 1, local(2024, 12, 2)],
    [local(2024, 12, 1, 9), 1, local(2024, 11, 25)],
    [local(2025, 1, 1), 1, local(2024, 12, 30)],
  ])("%i with week start %i → %i", (instant, weekStart, expected) => {
    expect(startOfWeek(instant, weekStart)).toBe(expected);
  });
});

describe("startOfMonth", () => {
  it("is local midnight of the first day", () => {
    expect(startOfMonth(local(2024, 2, 29, 18))).toBe(local(2024, 2, 1));
  });
});

describe("addMonths", () => {
  it.each([
    ["31 Jan + 1 clamps to 29 Feb (leap year)", local(2024, 1, 31, 15, 20), 1, local(2024, 2, 29)],
    ["31 Jan + 1 clamps to 28 Feb", local(2023, 1, 31), 1, local(2023, 2, 28)],
    ["31 Mar − 1 clamps to 29 Feb", local(2024, 3, 31, 9), -1, local(2024, 2, 29)],
    ["31 Oct + 1 clamps to 30 Nov", local(2024, 10, 31), 1, local(2024, 11, 30)],
    ["15 Nov + 2 crosses the year", local(2024, 11, 15, 8), 2, local(2025, 1, 15)],
    ["15 Jan − 13 goes back a year and a month", local(2024, 1, 15), -13, local(2022, 12, 15)],
    ["0 drops the time of day", local(2024, 5, 5, 23, 59), 0, local(2024, 5, 5)],
  ])("%s", (_, instant, n, expected) => {
    expect(addMonths(instant, n)).toBe(expected);
  });
});

describe("sameDay", () => {
  it.each([
    [local(2024, 5, 5, 0), local(2024, 5, 5, 23, 59), true],
    [local(2024, 5, 5, 23, 59), local(2024, 5, 6, 0), false],
  ])("%i and %i → %s", (a, b, expected) => {
    expect(sameDay(a, b)).toBe(expected);
  });
});

describe("dayDiff", () => {
  it.each([
    [local(2024, 5, 5, 23), local(2024, 5, 6, 1), 1],
    [local(2024, 5, 6, 1), local(2024, 5, 5, 23), -1],
    [local(2024, 1, 1), local(2024, 12, 31, 23), 365],
    [local(2024, 5, 5, 8), local(2024, 5, 5, 20), 0],
  ])("%i → %i is %i days", (a, b, expected) => {
    expect(dayDiff(a, b)).toBe(expected);
  });

  it.runIf(hasDst)("counts the 23-hour and the 25-hour day as one day each", () => {
    for (const day of [dst.short!, dst.long!]) {
      expect(dayDiff(day, addDays(day, 1))).toBe(1);
      expect(dayDiff(addDays(day, -1), addDays(day, 1))).toBe(2);
    }
  });
});

describe("dateKey", () => {
  it.each([
    [local(2024, 3, 5, 23, 30), "2024-03-05"],
    [local(2024, 12, 31), "2024-12-31"],
  ])("%i → %s", (instant, expected) => {
    expect(dateKey(instant)).toBe(expected);
  });
});

describe("parseDateKey", () => {
  it.each([
    ["2024-03-05", local(2024, 3, 5)],
    ["2024-02", local(2024, 2, 1)],
    ["2024", local(2024, 1, 1)],
    ["2024-00-00", local(2024, 1, 1)],
    ["2024-12-31", local(2024, 12, 31)],
  ])("%s → %i", (text, expected) => {
    expect(parseDateKey(text)).toBe(expected);
  });

  it("reads back every date key of a year", () => {
    for (let i = 0; i < 366; i++) {
      const day = new Date(2024, 0, 1 + i).getTime();
      expect(parseDateKey(dateKey(day))).toBe(day);
    }
  });
});

describe("minutesOfDay", () => {
  it("is hours times 60 plus minutes", () => {
    expect(minutesOfDay(local(2024, 6, 1, 13, 7))).toBe(787);
  });
});

describe("atMinutes", () => {
  it.each([
    [local(2024, 6, 1, 15), 0, local(2024, 6, 1)],
    [local(2024, 6, 1, 15), 540, local(2024, 6, 1, 9)],
    [local(2024, 6, 1, 15), 1439, local(2024, 6, 1, 23, 59)],
    [local(2024, 6, 1, 15), 1440, local(2024, 6, 2)],
    [local(2024, 12, 31, 15), 1440, local(2025, 1, 1)],
  ])("day of %i at %i minutes → %i", (day, minutes, expected) => {
    expect(atMinutes(day, minutes)).toBe(expected);
  });

  it.runIf(hasDst)("sets the wall time on the days summer time starts and ends", () => {
    for (const day of [dst.short!, dst.long!]) {
      expect(new Date(atMinutes(day, 12 * 60)).getHours()).toBe(12);
      expect(atMinutes(day, 1440)).toBe(nextDayStart(day));
    }
  });
});

describe("isoWeek", () => {
  it.each([
    [local(2021, 1, 1), 53],
    [local(2021, 1, 3), 53],
    [local(2021, 1, 4), 1],
    [local(2024, 12, 30), 1],
    [local(2025, 12, 28), 52],
    [local(2026, 1, 1), 1],
    [local(2020, 12, 31, 23, 30), 53],
    [local(2024, 6, 15), 24],
  ])("%i is week %i", (instant, expected) => {
    expect(isoWeek(instant)).toBe(expected);
  });
});

describe("minutesToTime", () => {
  it.each([
    [0, "00:00"],
    [75, "01:15"],
    [1439, "23:59"],
    [1440, "24:00"],
  ])("%i → %s", (minutes, expected) => {
    expect(minutesToTime(minutes)).toBe(expected);
  });
});

describe("timeToMinutes", () => {
  it.each([
    ["7:05", 425],
    ["09:30", 570],
    ["", 0],
    ["12", 720],
    ["x:15", 15],
    ["8:zz", 480],
  ])("%j → %i", (text, expected) => {
    expect(timeToMinutes(text)).toBe(expected);
  });
});
