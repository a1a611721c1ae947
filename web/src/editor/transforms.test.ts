import { describe, expect, it } from "vitest";
import { dateKey, HOUR } from "../i18n/dates";
import type { LocalRecurrence } from "../model/records";
import { dayOfLength } from "../calendar/events.fixture";
import {
  allDayFields,
  applyRepeatChoice,
  boundedNumber,
  repeatChoice,
  repeatEnd,
  timedFields,
  toggledDay,
  withAllDay,
  withAllDayDate,
  withAllDayEndDate,
  withEndTime,
  withInterval,
  withRepeatEnd,
  withShownDays,
  withStartTime,
  withTimedDate,
  withUntil,
  type RepeatChoice,
  type Span,
} from "./transforms";

/** A local instant: month 1 to 12. */
const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min).getTime();
const timed = (start: number, end: number): Span => ({ start, end, allDay: false });
const allDay = (start: number, end: number): Span => ({ start, end, allDay: true });

/** The local midnight `n` days after the day of `day`, counted on the calendar. */
const dayAfter = (day: number, n: number) => {
  const d = new Date(day);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + n).getTime();
};

/** The 23-hour day of 2024 in the running zone, or 0 where there is none. */
const springDay = (() => {
  try {
    return dayOfLength(23);
  } catch {
    return 0;
  }
})();
const hasDst = springDay !== 0;

describe("withAllDay", () => {
  it.each([
    ["23:00 to 01:00 the next day covers two days", timed(local(2024, 5, 8, 23), local(2024, 5, 9, 1)), [local(2024, 5, 8), local(2024, 5, 10)]],
    ["a morning hour covers its day", timed(local(2024, 5, 8, 10), local(2024, 5, 8, 11)), [local(2024, 5, 8), local(2024, 5, 9)]],
    ["an end at the next midnight stays on one day", timed(local(2024, 5, 8, 9), local(2024, 5, 9)), [local(2024, 5, 8), local(2024, 5, 9)]],
    ["an empty event still gets one day", timed(local(2024, 5, 8, 9), local(2024, 5, 8, 9)), [local(2024, 5, 8), local(2024, 5, 9)]],
    ["an all-day event keeps its days", allDay(local(2024, 3, 3), local(2024, 3, 6)), [local(2024, 3, 3), local(2024, 3, 6)]],
  ])("on: %s", (_, draft, [start, end]) => {
    expect(withAllDay(draft, true)).toEqual({ start, end, allDay: true });
  });

  it("off: 09:00 to 10:00 on the start day, also after switching on", () => {
    const draft = timed(local(2024, 5, 8, 23), local(2024, 5, 9, 1));
    const back = withAllDay(withAllDay(draft, true), false);
    expect(back).toEqual({ start: local(2024, 5, 8, 9), end: local(2024, 5, 8, 10), allDay: false });
  });

  it.runIf(hasDst)("counts whole days across the change to summer time", () => {
    const draft = timed(dayAfter(springDay, -1) + 23 * HOUR, springDay + 2 * HOUR);
    expect(withAllDay(draft, true)).toEqual({ start: dayAfter(springDay, -1), end: dayAfter(springDay, 1), allDay: true });
    const off = withAllDay(allDay(springDay, dayAfter(springDay, 1)), false);
    expect([new Date(off.start).getHours(), off.end - off.start]).toEqual([9, HOUR]);
  });
});

describe("all-day date fields", () => {
  const march = allDay(local(2024, 3, 3), local(2024, 3, 6));

  it("shows the first and the last day included", () => {
    expect(allDayFields(march)).toEqual({ date: "2024-03-03", endDate: "2024-03-05" });
  });

  it.each([
    ["a new start keeps the three days", withAllDayDate(march, "2024-03-10"), [local(2024, 3, 10), local(2024, 3, 13)]],
    ["a new last day ends the day after it", withAllDayEndDate(march, "2024-03-04"), [local(2024, 3, 3), local(2024, 3, 5)]],
    ["a last day before the start keeps one day", withAllDayEndDate(march, "2024-03-01"), [local(2024, 3, 3), local(2024, 3, 4)]],
    ["an emptied start changes nothing", withAllDayDate(march, ""), [local(2024, 3, 3), local(2024, 3, 6)]],
    ["an emptied end changes nothing", withAllDayEndDate(march, ""), [local(2024, 3, 3), local(2024, 3, 6)]],
    ["a start on a draft without length gives one day", withAllDayDate(allDay(local(2024, 3, 3), local(2024, 3, 3)), "2024-03-05"), [local(2024, 3, 5), local(2024, 3, 6)]],
  ])("%s", (_, draft, [start, end]) => {
    expect([draft.start, draft.end]).toEqual([start, end]);
  });

  it.runIf(hasDst)("moves across the change to summer time on whole local days", () => {
    // Three days that hold the 23-hour day, moved one day later.
    const draft = allDay(dayAfter(springDay, -2), dayAfter(springDay, 1));
    const moved = withAllDayDate(draft, dateKey(dayAfter(springDay, -1)));
    expect([moved.start, moved.end]).toEqual([dayAfter(springDay, -1), dayAfter(springDay, 2)]);
    expect(allDayFields(moved).endDate).toBe(dateKey(dayAfter(springDay, 1)));
  });
});

describe("timed fields in the display zone", () => {
  // 31 March 2024: Lisbon moves from UTC+0 to UTC+1 at 01:00 UTC.
  const lisbon = "Europe/Lisbon";
  const utc = (d: number, h: number, m = 0, month = 3) => Date.UTC(2024, month - 1, d, h, m);

  it("shows the wall clock of the zone", () => {
    const draft = timed(utc(8, 13, 45, 5), utc(8, 14, 45, 5));
    expect(timedFields(draft, lisbon)).toEqual({ date: "2024-05-08", start: "14:45", end: "15:45" });
    expect(timedFields(draft, "America/New_York")).toEqual({ date: "2024-05-08", start: "09:45", end: "10:45" });
    expect(timedFields(draft, "Asia/Kolkata")).toEqual({ date: "2024-05-08", start: "19:15", end: "20:15" });
  });

  it.each([
    ["08:00 after a 22:00 start ends the next day", timed(utc(5, 22), utc(5, 23)), "08:00", utc(6, 8)],
    ["23:30 after a 22:00 start ends the same day", timed(utc(5, 22), utc(5, 23)), "23:30", utc(5, 23, 30)],
    ["the start time itself ends the next day", timed(utc(5, 22), utc(5, 23)), "22:00", utc(6, 22)],
    ["the next day may be the one summer time starts", timed(utc(30, 22), utc(30, 23)), "08:00", utc(31, 7)],
    ["an emptied field changes nothing", timed(utc(5, 22), utc(5, 23)), "", utc(5, 23)],
  ])("end: %s", (_, draft, text, end) => {
    expect(withEndTime(draft, text, lisbon)).toEqual({ ...draft, end });
  });

  it.each([
    ["a new date keeps the time and the length", timed(utc(4, 9), utc(4, 10, 30)), "2024-03-10", [utc(10, 9), utc(10, 10, 30)]],
    ["onto the day summer time starts, 09:00 stays 09:00", timed(utc(30, 9), utc(30, 10, 30)), "2024-03-31", [utc(31, 8), utc(31, 9, 30)]],
    ["an emptied date changes nothing", timed(utc(4, 9), utc(4, 10)), "", [utc(4, 9), utc(4, 10)]],
  ])("date: %s", (_, draft, key, [start, end]) => {
    expect(withTimedDate(draft, key, lisbon)).toEqual({ ...draft, start, end });
  });

  it("a new start time keeps the length", () => {
    const draft = timed(utc(4, 9), utc(4, 10, 30));
    expect(withStartTime(draft, "14:05", lisbon)).toEqual({ ...draft, start: utc(4, 14, 5), end: utc(4, 15, 35) });
    expect(withStartTime(draft, "", lisbon)).toBe(draft);
  });

  it("reads times in another zone on that zone's date", () => {
    // 01:00 in Lisbon on 8 May is 20:00 on 7 May in New York.
    const draft = timed(utc(8, 0, 0, 5), utc(8, 1, 0, 5));
    const zone = "America/New_York";
    expect(withStartTime(draft, "21:00", zone)).toEqual({ ...draft, start: utc(8, 1, 0, 5), end: utc(8, 2, 0, 5) });
    expect(withEndTime(draft, "19:00", zone)).toEqual({ ...draft, end: utc(8, 23, 0, 5) });
  });
});

describe("repeatChoice", () => {
  const rule = (over: Partial<LocalRecurrence>): LocalRecurrence => ({ freq: "weekly", interval: 1, ...over });
  it.each<[string, LocalRecurrence | null | undefined, RepeatChoice]>([
    ["no rule", null, "none"],
    ["an absent rule", undefined, "none"],
    ["every day", rule({ freq: "daily" }), "daily"],
    ["every day without an interval", { freq: "daily" }, "daily"],
    ["every second day", rule({ freq: "daily", interval: 2 }), "custom"],
    ["Monday to Friday", rule({ byDay: [1, 2, 3, 4, 5] }), "weekdays"],
    ["Monday to Friday in another order", rule({ byDay: [5, 4, 3, 2, 1] }), "weekdays"],
    ["Monday to Friday every second week", rule({ interval: 2, byDay: [1, 2, 3, 4, 5] }), "custom"],
    ["five days that are not Monday to Friday", rule({ byDay: [1, 2, 3, 4, 6] }), "custom"],
    ["one weekday", rule({ byDay: [3] }), "weekly"],
    ["weekly without days", rule({ byDay: [] }), "weekly"],
    ["weekly on two days", rule({ byDay: [1, 3] }), "custom"],
    ["monthly", rule({ freq: "monthly" }), "monthly"],
    ["yearly", rule({ freq: "yearly" }), "yearly"],
    ["every third year", rule({ freq: "yearly", interval: 3 }), "custom"],
  ])("%s", (_, value, choice) => {
    expect(repeatChoice(value)).toBe(choice);
  });

  it("follows the rule: a custom rule back at every week on one day shows as weekly", () => {
    const custom = { freq: "weekly", interval: 2, byDay: [3] } as LocalRecurrence;
    expect(repeatChoice(custom)).toBe("custom");
    expect(repeatChoice(withInterval(custom, "1"))).toBe("weekly");
  });
});

describe("applyRepeatChoice", () => {
  // Wednesday 8 May 2024.
  const start = local(2024, 5, 8, 10);
  const ends = { until: "2024-06-30", exdates: [local(2024, 5, 15, 10)] };
  it.each<[string, LocalRecurrence | null, RepeatChoice, LocalRecurrence | null]>([
    ["none clears the rule", { freq: "daily", interval: 1 }, "none", null],
    ["weekdays from nothing", null, "weekdays", { freq: "weekly", interval: 1, byDay: [1, 2, 3, 4, 5] }],
    ["weekly keeps the end and the exceptions", { freq: "daily", interval: 3, ...ends }, "weekly", { freq: "weekly", interval: 1, byDay: [3], ...ends }],
    ["custom of a daily rule: every second day", { freq: "daily", interval: 1 }, "custom", { freq: "daily", interval: 2, byDay: [3] }],
    ["custom from nothing: every second week on the start's day", null, "custom", { freq: "weekly", interval: 2, byDay: [3] }],
    ["custom keeps a larger interval, the days and the count", { freq: "weekly", interval: 3, byDay: [1, 5], count: 4 }, "custom", { freq: "weekly", interval: 3, byDay: [1, 5], count: 4 }],
    ["monthly drops the days and keeps the count", { freq: "weekly", interval: 2, byDay: [1, 5], count: 4 }, "monthly", { freq: "monthly", interval: 1, count: 4 }],
    ["yearly", null, "yearly", { freq: "yearly", interval: 1 }],
  ])("%s", (_, rule, choice, expected) => {
    expect(applyRepeatChoice(rule, choice, start)).toEqual(expected);
  });
});

describe("repeat end, interval and days", () => {
  const start = local(2024, 5, 8, 10);
  const base: LocalRecurrence = { freq: "weekly", interval: 1, byDay: [3] };

  it.each([
    ["never clears both", { ...base, until: "2024-06-01" }, "never", base],
    ["on a date: 90 days after the start, no count", { ...base, count: 4 }, "onDate", { ...base, until: "2024-08-06" }],
    ["after N times: 10, no date", { ...base, until: "2024-06-01" }, "after", { ...base, count: 10 }],
  ] as const)("%s", (_, rule, end, expected) => {
    const next = withRepeatEnd(rule, end, start);
    expect(next).toEqual(expected);
    expect(repeatEnd(next)).toBe(end);
  });

  it.each([
    ["5", 99, 5],
    ["", 99, 1],
    ["0", 99, 1],
    ["-3", 99, 1],
    ["abc", 99, 1],
    ["2.7", 99, 2],
    ["150", 99, 99],
    ["1e3", 999, 999],
  ])("the number field %j (at most %i) gives %i", (text, max, n) => {
    expect(boundedNumber(text, max)).toBe(n);
  });

  it("keeps the last day of the series on or after the start's day", () => {
    expect(withUntil(base, "2024-07-01", start).until).toBe("2024-07-01");
    expect(withUntil(base, "2024-05-01", start).until).toBe("2024-05-08");
    expect(withUntil({ ...base, until: "2024-07-01" }, "", start).until).toBe("2024-07-01");
  });

  it("adds a chip's day at the end and takes it out again", () => {
    expect(toggledDay(base, 1).byDay).toEqual([3, 1]);
    expect(toggledDay(toggledDay(base, 1), 3).byDay).toEqual([1]);
    expect(toggledDay(base, 3).byDay).toEqual([]);
  });

  it("shows the start's weekday for a stored weekly rule without days", () => {
    expect(withShownDays({ freq: "weekly", interval: 1 }, start)).toEqual({ freq: "weekly", interval: 1, byDay: [3] });
    expect(withShownDays({ freq: "weekly", interval: 1, byDay: [] }, start)?.byDay).toEqual([3]);
    expect(withShownDays({ freq: "daily", interval: 1 }, start)).toEqual({ freq: "daily", interval: 1 });
    expect(withShownDays(null, start)).toBeNull();
  });
});
