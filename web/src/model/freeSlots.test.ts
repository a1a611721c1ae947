import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dateKey, dayStartAfter, HOUR } from "../i18n/dates";
import { clockChangeDays, clockChangeZones, inZone, zoneLoopTimeout } from "../i18n/dates.fixture";
import { clipToWorkHours, findFreeSlots, mergeIntervals, roundUpQuarter, type FreeSlotOptions } from "./freeSlots";
import { event, settings, source } from "./records.fixture";
import type { Event } from "./records";

// Thursday 9 May 2024, a working day.
const at = (h: number, m = 0, day = 9) => new Date(2024, 4, day, h, m).getTime();

function options(over: Partial<FreeSlotOptions> = {}): FreeSlotOptions {
  return { from: at(0), days: 1, duration: 30, buffer: 0, minNoticeHours: 0, otherTz: null, otherTzWorkHours: true, ...over };
}

const s = settings({ sources: [source({ id: "local", kind: "local" }), source({ id: "hol-PT", kind: "holidays" })] });

function slotsOf(events: Event[], over: Partial<FreeSlotOptions> = {}) {
  return findFreeSlots(events, s, options(over))[0].slots;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(at(7));
});

afterEach(() => {
  vi.useRealTimers();
});

describe("roundUpQuarter", () => {
  it.each([
    [at(12, 0), at(12, 0)],
    [at(12, 0) + 1, at(12, 15)],
    [at(12, 14), at(12, 15)],
  ])("%d rounds up to %d", (instant, rounded) => {
    expect(roundUpQuarter(instant)).toBe(rounded);
  });
});

describe("mergeIntervals", () => {
  it("sorts and merges overlapping and touching intervals", () => {
    expect(
      mergeIntervals([
        { start: 5, end: 6 },
        { start: 1, end: 3 },
        { start: 3, end: 4 },
        { start: 2, end: 2.5 },
      ]),
    ).toEqual([
      { start: 1, end: 4 },
      { start: 5, end: 6 },
    ]);
  });
});

describe("clipToWorkHours", () => {
  const work = { workStart: 540, workEnd: 1080, workDays: [1, 2, 3, 4, 5] };

  it("keeps the pieces inside the zone's working hours", () => {
    const slot = { start: Date.UTC(2024, 4, 9, 12), end: Date.UTC(2024, 4, 9, 23) };
    // New York in May is UTC−4: its 09:00–18:00 is 13:00–22:00 UTC.
    expect(clipToWorkHours(slot, "America/New_York", work)).toEqual([{ start: Date.UTC(2024, 4, 9, 13), end: Date.UTC(2024, 4, 9, 22) }]);
  });

  it("looks at the zone's previous date too", () => {
    // 00:30–02:00 UTC on Friday is still Thursday's working day in Honolulu (UTC−10).
    const slot = { start: Date.UTC(2024, 4, 10, 0, 30), end: Date.UTC(2024, 4, 10, 2) };
    expect(clipToWorkHours(slot, "Pacific/Honolulu", work)).toEqual([slot]);
  });

  it("skips the zone's days off", () => {
    const saturday = { start: Date.UTC(2024, 4, 11, 10), end: Date.UTC(2024, 4, 11, 15) };
    expect(clipToWorkHours(saturday, "Asia/Tokyo", work)).toEqual([]);
  });
});

describe("findFreeSlots", () => {
  it("gives a day whose working hours are over, without slots", () => {
    vi.setSystemTime(at(19));
    expect(findFreeSlots([], s, options())).toEqual([{ day: at(0), slots: [] }]);
  });

  it("starts at the notice rounded up to a quarter, measured from now", () => {
    vi.setSystemTime(at(10, 7));
    expect(slotsOf([], { minNoticeHours: 2 })).toEqual([{ start: at(12, 15), end: at(18) }]);
  });

  it("leaves no gap between touching meetings", () => {
    const events = [event({ start: at(10), end: at(11) }), event({ start: at(11), end: at(12) })];
    expect(slotsOf(events)).toEqual([
      { start: at(9), end: at(10) },
      { start: at(12), end: at(18) },
    ]);
  });

  it("widens busy time by the buffer", () => {
    expect(slotsOf([event({ start: at(14), end: at(15) })], { buffer: 15 })).toEqual([
      { start: at(9), end: at(13, 45) },
      { start: at(15, 15), end: at(18) },
    ]);
  });

  it.each([
    ["an all-day event does not block", event({ allDay: true, start: at(0), end: at(0, 0, 10) }), 1],
    ["an all-day absence blocks", event({ allDay: true, kind: "ooo", start: at(0), end: at(0, 0, 10) }), 0],
    ["an all-day holiday never blocks", event({ allDay: true, kind: "holiday", sourceId: "hol-PT", start: at(0), end: at(0, 0, 10) }), 1],
    ["a declined meeting does not block", event({ myStatus: "declined", start: at(9), end: at(18) }), 1],
    ["an event of an unknown source blocks", event({ sourceId: "nope", start: at(9), end: at(18) }), 0],
  ])("%s", (_, ev, count) => {
    expect(slotsOf([ev])).toHaveLength(count);
  });

  it("drops slots shorter than the duration", () => {
    expect(slotsOf([event({ start: at(9, 20), end: at(18) })], { duration: 30 })).toEqual([]);
    expect(slotsOf([event({ start: at(9, 30), end: at(18) })], { duration: 30 })).toEqual([{ start: at(9), end: at(9, 30) }]);
  });

  it("cuts to the client's working hours in another zone", { timeout: zoneLoopTimeout }, async () => {
    // A client five hours behind the page's zone on this day, in a fixed-offset
    // zone; such zones exist for whole hours only, so the run's zone takes part
    // when its offset is one.
    for (const pageZone of [undefined, "Europe/Lisbon", "America/New_York"]) {
      await inZone(pageZone, () => {
        const from = new Date(2024, 0, 4).getTime();
        const localMinutes = -new Date(from).getTimezoneOffset();
        if (localMinutes % 60 !== 0) return;
        const clientHours = localMinutes / 60 - 5;
        const zone = `Etc/GMT${clientHours <= 0 ? "+" : "-"}${Math.abs(clientHours)}`;
        vi.setSystemTime(new Date(2024, 0, 3));
        const days = findFreeSlots([], s, options({ from, otherTz: zone }));
        expect(days[0].slots).toEqual([{ start: new Date(2024, 0, 4, 14).getTime(), end: new Date(2024, 0, 4, 18).getTime() }]);
      });
    }
  });

  it("counts working days only and stops after 60 calendar days", () => {
    const week = findFreeSlots([], s, options({ days: 5 }));
    expect(week.map((d) => new Date(d.day).getDate())).toEqual([9, 10, 13, 14, 15]);
    expect(findFreeSlots([], settings({ workDays: [] }), options({ days: 5 }))).toEqual([]);
  });

  it("keeps the working hours on the wall clock across a change of summer time", { timeout: zoneLoopTimeout }, async () => {
    for (const zone of [undefined, ...clockChangeZones]) {
      await inZone(zone, () => {
        const changes = clockChangeDays(2024);
        for (const change of [changes.short, changes.long]) {
          if (change === undefined) continue;
          const where = `${dateKey(change)} in ${zone ?? process.env.TZ}`;
          vi.setSystemTime(dayStartAfter(change, -4));
          const days = findFreeSlots([], settings({ workDays: [0, 1, 2, 3, 4, 5, 6] }), options({ from: dayStartAfter(change, -3), days: 7 }));
          expect(days.map((free) => dateKey(free.day)), where).toEqual([-3, -2, -1, 0, 1, 2, 3].map((n) => dateKey(dayStartAfter(change, n))));
          for (const free of days) {
            expect(free.slots, where).toHaveLength(1);
            const [slot] = free.slots;
            expect([new Date(slot.start).getHours(), new Date(slot.end).getHours()], where).toEqual([9, 18]);
            expect(slot.end - slot.start, where).toBe(9 * HOUR);
          }
          expect(days[4].day - days[3].day, where).not.toBe(24 * HOUR);
          expect(days.at(-1)!.slots[0].start - days[0].slots[0].start, where).not.toBe(6 * 24 * HOUR);
        }
      });
    }
  });
});
