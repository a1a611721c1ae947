import { describe, expect, it } from "vitest";
import { addDays, HOUR, MINUTE, minutesOfDay } from "../i18n/dates";
import { clockChangeDays, clockChangeIn, inZone, zoneLoopTimeout } from "../i18n/dates.fixture";
import { allDayLanes, findConflicts, inAllDayRow, layoutDay } from "./layout";
import { allDay, at, ev, monday } from "./events.fixture";

type Placed = [id: string, col: number, cols: number, span: number];

function placed(items: ReturnType<typeof layoutDay>): Placed[] {
  return items.map((i) => [i.event.id, i.col, i.cols, i.span] as Placed).sort((a, b) => a[0].localeCompare(b[0]));
}

describe("layoutDay", () => {
  it.each<[string, ReturnType<typeof ev>[], Placed[]]>([
    [
      "an hour beside two half hours that share one column",
      [ev("a", at(9), at(10)), ev("b", at(9), at(9, 30)), ev("c", at(9, 30), at(10))],
      [["a", 0, 2, 1], ["b", 1, 2, 1], ["c", 1, 2, 1]],
    ],
    [
      "two 5-minute events 10 minutes apart side by side (each counts as 22 minutes)",
      [ev("a", at(10), at(10, 5)), ev("b", at(10, 10), at(10, 15))],
      [["a", 0, 2, 1], ["b", 1, 2, 1]],
    ],
    [
      "two 5-minute events 25 minutes apart in one column",
      [ev("a", at(10), at(10, 5)), ev("b", at(10, 25), at(10, 30))],
      [["a", 0, 1, 1], ["b", 0, 1, 1]],
    ],
    [
      "a third event back in the second column",
      [ev("a", at(9), at(10)), ev("b", at(9, 15), at(9, 45)), ev("c", at(9, 50), at(10, 30))],
      [["a", 0, 2, 1], ["b", 1, 2, 1], ["c", 1, 2, 1]],
    ],
    [
      "the last event widened over a free column",
      [ev("a", at(9), at(10)), ev("b", at(9), at(9, 30)), ev("c", at(9), at(9, 30)), ev("d", at(9, 40), at(10))],
      [["a", 0, 3, 1], ["b", 1, 3, 1], ["c", 2, 3, 1], ["d", 1, 3, 2]],
    ],
    [
      "a group closed before the next one starts afresh",
      [ev("a", at(9), at(10)), ev("b", at(9), at(10)), ev("c", at(11), at(12))],
      [["a", 0, 2, 1], ["b", 1, 2, 1], ["c", 0, 1, 1]],
    ],
  ])("places %s", (_, events, expected) => {
    const items = layoutDay(events, monday);
    expect(items).toHaveLength(events.length);
    expect(placed(items)).toEqual(expected);
  });

  it("lays an event of zero length out as one minute with a 22-minute slot", () => {
    const [item] = layoutDay([ev("z", at(10), at(10))], monday);
    expect(item).toMatchObject({ top: 600, height: 1, visualEnd: 622 });
  });

  it("keeps an event of zero length at midnight in its own day", () => {
    expect(layoutDay([ev("z", monday, monday)], monday)).toHaveLength(1);
    expect(layoutDay([ev("z", monday, monday)], addDays(monday, -1))).toHaveLength(0);
  });

  it("clips an event that crosses midnight into both days", () => {
    const night = ev("n", at(22), at(7, 0, 1));
    const [first] = layoutDay([night], monday);
    const [second] = layoutDay([night], addDays(monday, 1));
    expect(first).toMatchObject({ top: 1320, height: 120, continuesBefore: false, continuesAfter: true });
    expect(second).toMatchObject({ top: 0, height: 420, continuesBefore: true, continuesAfter: false });
  });

  it("leaves out all-day events and events of other days", () => {
    const items = layoutDay([allDay("h", 0, 1), ev("t", at(9, 0, 1), at(10, 0, 1)), ev("y", at(9, 0, -1), at(23, 0, -1))], monday);
    expect(items).toEqual([]);
  });

  // The run's zone when it changes its clocks, and zones with a change of an
  // hour east and west of Greenwich and one of 30 minutes.
  const changeZones = [undefined, "Europe/Lisbon", "America/New_York", "Australia/Lord_Howe"];

  it("measures an event over the repeated hour of a clock change by its real length", { timeout: zoneLoopTimeout }, async () => {
    for (const zone of changeZones) {
      await inZone(zone, () => {
        const day = clockChangeDays(2024).long;
        if (day === undefined) return;
        const change = clockChangeIn(day);
        if (change === undefined) return;
        const back = -change.shift;
        // Starts in the first pass of the repeated time and ends in the second,
        // earlier on the clock than its own start.
        const start = change.at - (back / 2) * MINUTE;
        const length = back - 15;
        const [item] = layoutDay([ev("dst", start, start + length * MINUTE)], day);
        expect(item, `in ${zone ?? process.env.TZ}`).toMatchObject({ top: minutesOfDay(start), height: length });
      });
    }
  });

  it("draws wall-clock minutes on the day the clocks go forward", { timeout: zoneLoopTimeout }, async () => {
    for (const zone of changeZones) {
      await inZone(zone, () => {
        const day = clockChangeDays(2024).short;
        if (day === undefined) return;
        // Where midnight itself is skipped, the change lies before the day's first instant.
        const change = clockChangeIn(day);
        if (change === undefined || change.at - 30 * MINUTE < day) return;
        const start = change.at - 30 * MINUTE;
        // Three real hours over the skipped time take that much more on the wall.
        const [item] = layoutDay([ev("dst", start, start + 3 * HOUR)], day);
        expect(item, `in ${zone ?? process.env.TZ}`).toMatchObject({ top: minutesOfDay(start), height: 180 + change.shift });
      });
    }
  });
});

describe("inAllDayRow", () => {
  it.each([
    ["an all-day event", allDay("a", 0, 1), true],
    ["a night of 9 hours", ev("n", at(22), at(7, 0, 1)), false],
    ["20:00 to 10:00 the next day (14 hours)", ev("n", at(20), at(10, 0, 1)), true],
    ["a whole day ending at midnight", ev("d", at(0), at(0, 0, 1)), false],
    ["12 hours from noon to midnight", ev("d", at(12), at(0, 0, 1)), false],
    ["12 hours across midnight", ev("d", at(18), at(6, 0, 1)), true],
  ])("%s: %s", (_, event, expected) => {
    expect(inAllDayRow(event)).toBe(expected);
  });
});

describe("allDayLanes", () => {
  const monToWed = allDay("mw", 0, 3);

  it("covers Monday to Wednesday in a week starting on Monday", () => {
    expect(allDayLanes([monToWed], monday, 7)).toEqual([
      { event: monToWed, startCol: 0, endCol: 3, lane: 0, continuesBefore: false, continuesAfter: false },
    ]);
  });

  it("starts in column 0, continued, in a week starting on Tuesday", () => {
    const [item] = allDayLanes([monToWed], addDays(monday, 1), 7);
    expect(item).toMatchObject({ startCol: 0, endCol: 2, continuesBefore: true, continuesAfter: false });
  });

  it("marks a bar that runs past the range", () => {
    const [item] = allDayLanes([allDay("long", 5, 4)], monday, 7);
    expect(item).toMatchObject({ startCol: 5, endCol: 7, continuesAfter: true });
  });

  it("stacks four overlapping all-day events in four lanes", () => {
    const events = [allDay("a", 2, 1), allDay("b", 2, 1), allDay("c", 2, 1), allDay("d", 1, 2)];
    const lanes = allDayLanes(events, monday, 7);
    expect(lanes.map((l) => [l.event.id, l.lane])).toEqual([
      ["d", 0],
      ["a", 1],
      ["b", 2],
      ["c", 3],
    ]);
  });

  it("puts bars before single-day timed items and longer items first", () => {
    const timed = ev("timed", at(9), at(10));
    const events = [timed, allDay("one", 0, 1), allDay("two", 0, 2)];
    const lanes = allDayLanes(events, monday, 7, true);
    expect(lanes.map((l) => [l.event.id, l.lane])).toEqual([
      ["two", 0],
      ["one", 1],
      ["timed", 2],
    ]);
  });

  it("takes a long night into the row and leaves short timed events out unless asked for every event", () => {
    const night = ev("night", at(20), at(10, 0, 1));
    const meeting = ev("meeting", at(9), at(10));
    expect(allDayLanes([night, meeting], monday, 7).map((l) => [l.event.id, l.startCol, l.endCol])).toEqual([["night", 0, 2]]);
    expect(allDayLanes([night, meeting], monday, 7, true)).toHaveLength(2);
  });

  it("gives a timed event that ends exactly at midnight one column", () => {
    const [item] = allDayLanes([ev("x", at(8), at(0, 0, 1))], monday, 7, true);
    expect(item).toMatchObject({ startCol: 0, endCol: 1 });
  });
});

describe("findConflicts", () => {
  const all = () => true;

  it("lists each overlapping meeting under the other", () => {
    const a = ev("a", at(9), at(10));
    const b = ev("b", at(9, 30), at(10, 30));
    const c = ev("c", at(10), at(11));
    const d = ev("d", at(12), at(13));
    const map = findConflicts([c, d, b, a], all);
    expect(map.get("a")?.map((e) => e.id)).toEqual(["b"]);
    expect(map.get("b")?.map((e) => e.id)).toEqual(["a", "c"]);
    expect(map.get("c")?.map((e) => e.id)).toEqual(["b"]);
    expect(map.has("d")).toBe(false);
    const pairs = [...map.values()].reduce((n, list) => n + list.length, 0) / 2;
    expect(pairs).toBe(2);
  });

  it.each([
    ["one meeting seen in two calendars", ev("x1", at(9), at(10), { uid: "m" }), ev("x2", at(9), at(10, 30), { uid: "m" })],
    ["duplicate entries", ev("y1", at(9), at(10), { title: "Sync" }), ev("y2", at(9), at(10), { title: "Sync" })],
    ["an all-day event", allDay("z1", 0, 1), ev("z2", at(9), at(10))],
    ["touching ends", ev("t1", at(9), at(10)), ev("t2", at(10), at(11))],
  ])("skips %s", (_, a, b) => {
    expect(findConflicts([a, b], all).size).toBe(0);
  });

  it("counts only the events the test admits", () => {
    const free = ev("free", at(9), at(10), { busy: false });
    const busy = ev("busy", at(9), at(10));
    expect(findConflicts([free, busy], (e) => e.busy !== false).size).toBe(0);
  });
});
