// Days whose midnight does not exist (clocks go from 23:59:59 to 01:00): the
// day starts at 01:00 and the next one at 00:00, 23 hours later. Every day
// boundary must be the next day's first instant, never 01:00 of the next day.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dateKey, dayDiff, dayStartAfter, nextDayStart, startOfDay } from "../i18n/dates";
import { inZone, skippedMidnights, zoneLoopTimeout } from "../i18n/dates.fixture";
import { findFreeSlots } from "../model/freeSlots";
import { event, settings, source } from "../model/records.fixture";
import { reanchorEvents } from "../store/persistence";
import { agendaText } from "./messages";
import { expandLocalSeries, seriesOccurrences } from "./recurrence";

// Santiago skips midnight every September, Havana every March, São Paulo did
// until 2018; the run's own zone joins when it has such a day.
const zones = [undefined, "America/Santiago", "America/Havana", "America/Sao_Paulo"];

/** The latest skipped midnight of 2016–2025 in each zone that has one, found once. */
let found: Promise<[zone: string | undefined, day: number][]> | undefined;
function skippedDays() {
  found ??= (async () => {
    const pairs: [string | undefined, number][] = [];
    for (const zone of zones) {
      const day = await inZone(zone, () => skippedMidnights(2016, 2025).pop());
      if (day !== undefined) pairs.push([zone, day]);
    }
    return pairs;
  })();
  return found;
}

/** Runs the check on a skipped midnight of each zone; answers how many zones had one. */
async function onEverySkippedMidnight(check: (day: number, where: string) => void): Promise<number> {
  const days = await skippedDays();
  for (const [zone, day] of days) {
    await inZone(zone, () => check(day, `${dateKey(day)} in ${zone ?? process.env.TZ}`));
  }
  return days.length;
}

const minutes = (n: number) => n * 60_000;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("the day after a skipped midnight", { timeout: zoneLoopTimeout }, () => {
  it.each([
    [
      "an UNTIL on that day ends the series before the next day",
      (day: number, where: string) => {
        // Daily at 00:30, which falls into every following day's first hour.
        const start = dayStartAfter(day, -3) + minutes(30);
        const starts = seriesOccurrences(start, { freq: "daily", interval: 1, until: dateKey(day) }, start, dayStartAfter(day, 10));
        expect(dateKey(starts[starts.length - 1]!), where).toBe(dateKey(day));
        expect(starts, where).toHaveLength(4);
      },
    ],
    [
      "an all-day occurrence on that day ends at the next day's start",
      (day: number, where: string) => {
        const master = event({ allDay: true, start: dayStartAfter(day, -2), end: dayStartAfter(day, -1), rrule: { freq: "daily", interval: 1 } });
        const shown = expandLocalSeries([master], dayStartAfter(day, -2), dayStartAfter(day, 2) - 1);
        expect(shown.map((o) => o.startDate), where).toEqual([-2, -1, 0, 1].map((n) => dateKey(dayStartAfter(day, n))));
        for (const o of shown) {
          expect(o.start, where).toBe(startOfDay(o.start));
          expect(o.end, where).toBe(nextDayStart(o.start));
          expect(o.endDate, where).toBe(dateKey(nextDayStart(o.start)));
        }
      },
    ],
    [
      "an all-day series that starts on that day puts every occurrence on one whole day",
      (day: number, where: string) => {
        const master = event({ allDay: true, start: day, end: nextDayStart(day), rrule: { freq: "weekly", interval: 1, count: 3 } });
        const shown = expandLocalSeries([master], day, dayStartAfter(day, 30));
        expect(shown.map((o) => o.startDate), where).toEqual([0, 7, 14].map((n) => dateKey(dayStartAfter(day, n))));
        for (const o of shown) {
          expect(o.start, where).toBe(startOfDay(o.start));
          expect(o.end, where).toBe(nextDayStart(o.start));
          expect(dayDiff(o.start, o.end - 1), where).toBe(0);
        }
        // A deleted occurrence is excluded by the start the views show.
        const excluded = { ...master, rrule: { ...master.rrule!, exdates: [shown[1]!.start] } };
        expect(expandLocalSeries([excluded], day, dayStartAfter(day, 30)).map((o) => o.start), where).toEqual([shown[0]!.start, shown[2]!.start]);
      },
    ],
    [
      "re-anchoring without an end date, or with one not after the start, ends at the next day's start",
      (day: number, where: string) => {
        const [open, empty] = reanchorEvents([
          event({ allDay: true, startDate: dateKey(day), start: 0, end: 0 }),
          event({ allDay: true, startDate: dateKey(day), endDate: dateKey(day), start: 0, end: 0 }),
        ]);
        for (const e of [open!, empty!]) {
          expect(e.start, where).toBe(day);
          expect(e.end, where).toBe(nextDayStart(day));
        }
      },
    ],
    [
      "the free days are the local days, each from its first instant",
      (day: number, where: string) => {
        vi.setSystemTime(dayStartAfter(day, -3));
        const free = findFreeSlots([], { ...settings({ sources: [source({ id: "local", kind: "local" })] }), workDays: [0, 1, 2, 3, 4, 5, 6] }, {
          from: dayStartAfter(day, -2),
          days: 5,
          duration: 30,
          buffer: 0,
          minNoticeHours: 0,
          otherTz: null,
          otherTzWorkHours: false,
        });
        expect(free.map((f) => dateKey(f.day)), where).toEqual([-2, -1, 0, 1, 2].map((n) => dateKey(dayStartAfter(day, n))));
        for (const f of free) {
          expect(f.day, where).toBe(startOfDay(f.day));
          expect(f.slots.map((s) => dateKey(s.start)), where).toEqual([dateKey(f.day)]);
        }
      },
    ],
    [
      "the agenda of that day ends at the next day's start",
      (day: number, where: string) => {
        const next = nextDayStart(day);
        const late = event({ title: "Tarde", start: next - minutes(60), end: next - minutes(30) });
        const early = event({ title: "Cedo", start: next + minutes(15), end: next + minutes(45) });
        const text = agendaText(day, [late, early]);
        expect(text, where).toContain("Tarde");
        expect(text, where).not.toContain("Cedo");
      },
    ],
  ])("%s", async (_, check) => {
    // Santiago alone always has such a day, whatever the platform's zone data.
    expect(await onEverySkippedMidnight(check)).toBeGreaterThan(0);
  });
});
