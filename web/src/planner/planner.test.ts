import { beforeEach, describe, expect, it } from "vitest";
import { HOUR, nextDayStart, startOfDay } from "../i18n/dates";
import { setLanguage } from "../i18n/translate";
import { event, settings, source } from "../model/records.fixture";
import type { Clock } from "../store/settings";
import { localZone, wallParts, zonedToUtc, zoneOffset } from "../zones/zones";
import {
  busyBlocks,
  cellText,
  parseEntry,
  plannerColumns,
  plannerEntries,
  plannerRows,
  runsText,
  selectedTimesText,
  sharedColumns,
  sharedRuns,
} from "./planner";

const work = { workStart: 540, workEnd: 1080, workDays: [1, 2, 3, 4, 5] };
const lisbon = "Europe/Lisbon";
// Monday 15 January 2024 in Lisbon (UTC+0), whatever the test's own zone.
const monday = zonedToUtc(2024, 1, 15, 0, 0, 0, lisbon);
const tuesday = zonedToUtc(2024, 1, 16, 0, 0, 0, lisbon);
const rowKeys = (entries: string[], zone = lisbon, day = monday) => plannerRows(entries, zone, day).map((r) => [r.key, r.label, r.local]);

describe("planner rows", () => {
  it.each([
    [
      "the local entry first, the others by offset",
      ["Tóquio|Asia/Tokyo", "Nova Iorque|America/New_York", "Lisboa|Europe/Lisbon", "America/Sao_Paulo"],
      [["Lisboa|Europe/Lisbon", "Lisboa", true], ["Nova Iorque|America/New_York", "Nova Iorque", false], ["America/Sao_Paulo", "Sao Paulo", false], ["Tóquio|Asia/Tokyo", "Tóquio", false]],
    ],
    [
      "a local row added when no entry is local",
      ["Tóquio|Asia/Tokyo"],
      [["local|Europe/Lisbon", "Lisbon", true], ["Tóquio|Asia/Tokyo", "Tóquio", false]],
    ],
    [
      "only the first of two local entries",
      ["Porto|Europe/Lisbon", "Tóquio|Asia/Tokyo", "Lisboa|Europe/Lisbon"],
      [["Porto|Europe/Lisbon", "Porto", true], ["Tóquio|Asia/Tokyo", "Tóquio", false]],
    ],
    ["an entry whose zone the platform rejects left out", ["Lua|Moon/Tranquility", "Tóquio|Asia/Tokyo"], [["local|Europe/Lisbon", "Lisbon", true], ["Tóquio|Asia/Tokyo", "Tóquio", false]]],
  ])("%s", (_name, entries, expected) => {
    expect(rowKeys(entries)).toEqual(expected);
  });

  it("takes a stored old id of the page's zone as local", () => {
    expect(rowKeys(["Calcutá|Asia/Calcutta", "Tóquio|Asia/Tokyo"], "Asia/Kolkata")).toEqual([
      ["Calcutá|Asia/Calcutta", "Calcutá", true],
      ["Tóquio|Asia/Tokyo", "Tóquio", false],
    ]);
  });

  it("takes its entries from the clocks while none are stored", () => {
    const clocks: Clock[] = [{ id: "a", label: "Lisboa", tz: lisbon, lat: 0, lon: 0 }];
    expect(plannerEntries([], clocks)).toEqual(["Lisboa|Europe/Lisbon"]);
    expect(plannerEntries(["Asia/Tokyo"], clocks)).toEqual(["Asia/Tokyo"]);
    expect(parseEntry("Casa|Europe/Lisbon")).toEqual({ label: "Casa", tz: lisbon });
    expect(parseEntry("America/Los_Angeles")).toEqual({ label: "Los Angeles", tz: "America/Los_Angeles" });
  });

  it("sorts by the offset at the shown day's start: summer moves New York past São Paulo's winter", () => {
    const july = zonedToUtc(2024, 7, 15, 0, 0, 0, lisbon);
    const entries = ["America/Sao_Paulo", "America/Halifax"];
    // Halifax is UTC−4 in winter (behind São Paulo's −3) and −3 in summer, where the stored order holds.
    expect(rowKeys(entries, lisbon, monday).slice(1).map((r) => r[0])).toEqual(["America/Halifax", "America/Sao_Paulo"]);
    expect(rowKeys(entries, lisbon, july).slice(1).map((r) => r[0])).toEqual(["America/Sao_Paulo", "America/Halifax"]);
  });
});

describe("planner cells and shared hours", () => {
  beforeEach(() => setLanguage("pt"));
  const columns = plannerColumns(monday, lisbon);

  it("has one column per local hour of the day", () => {
    expect(columns).toHaveLength(24);
    expect(columns[0]).toBe(monday);
    expect(columns[13]).toBe(monday + 13 * HOUR);
  });

  it.each([
    ["Lisbon at midnight", 0, lisbon, { weekday: "seg", day: 15 }],
    ["Tokyo at Lisbon's 15:00, its midnight of Tuesday", 15, "Asia/Tokyo", { weekday: "ter", day: 16 }],
    ["Kolkata with its half hour", 10, "Asia/Kolkata", { hour: "15:30" }],
    ["New York in the morning", 14, "America/New_York", { hour: "9" }],
    ["Kolkata at 00:30 still shows the day", 19, "Asia/Kolkata", { weekday: "ter", day: 16 }],
  ])("%s", (_name, column, zone, text) => {
    expect(cellText(columns[column]!, zone)).toEqual(text);
  });

  it.each([
    ["Lisbon and New York", ["Lisboa|Europe/Lisbon", "America/New_York"], "14:00–18:00"],
    ["Lisbon and Kolkata", ["Lisboa|Europe/Lisbon", "Asia/Kolkata"], "09:00–13:00"],
    ["Lisbon alone", ["Lisboa|Europe/Lisbon"], "09:00–18:00"],
    ["Lisbon and Tokyo", ["Lisboa|Europe/Lisbon", "Asia/Tokyo"], ""],
  ])("shared working hours of %s", (_name, entries, text) => {
    const rows = plannerRows(entries, lisbon, monday);
    expect(runsText(sharedRuns(sharedColumns(rows, columns, work), columns, tuesday), lisbon)).toBe(text);
  });

  it("starts the day's first column with the day where the zone skips midnight", () => {
    // Santiago moved from UTC−4 to UTC−3 at midnight on 8 September 2024: the day began at 01:00.
    const dayStart = Date.UTC(2024, 8, 8, 4);
    const santiago = plannerColumns(dayStart, "America/Santiago");
    expect(santiago[0]).toBe(dayStart);
    expect(santiago[1]).toBe(dayStart);
    expect(santiago[2]).toBe(dayStart + HOUR);
  });

  it("splits runs and ends a run that reaches the last column at the next day's start", () => {
    const shared = Array.from({ length: 24 }, (_, n) => n === 2 || n === 3 || n === 5 || n === 23);
    expect(runsText(sharedRuns(shared, columns, tuesday), lisbon)).toBe("02:00–04:00, 05:00–06:00, 23:00–00:00");
  });

  it("copies one line per row with the time and the day there", () => {
    const rows = plannerRows(["Lisboa|Europe/Lisbon", "Tóquio|Asia/Tokyo", "America/Los_Angeles"], lisbon, monday);
    expect(selectedTimesText(rows, columns[16]!)).toBe("16:00 Lisboa (seg 15 jan)\n08:00 Los Angeles (seg 15 jan)\n01:00 Tóquio (ter 16 jan)");
  });
});

describe("the planner on the test zone's own clock-change days", () => {
  // Days of 2024 in the test's zone that are not 24 hours long.
  const changeDays: number[] = [];
  for (let day = startOfDay(new Date(2024, 0, 1).getTime()); new Date(day).getFullYear() === 2024; day = nextDayStart(day)) {
    if (nextDayStart(day) - day !== 24 * HOUR) changeDays.push(day);
  }

  it.each(changeDays.map((day) => [new Date(day).toDateString(), day]))("%s keeps 24 ordered columns inside the day and the working hours", (_name, day) => {
    const columns = plannerColumns(day, localZone);
    const end = nextDayStart(day);
    expect(columns).toHaveLength(24);
    expect(columns[0]).toBe(day);
    for (let n = 1; n < 24; n++) expect(columns[n]! >= columns[n - 1]!).toBe(true);
    expect(columns[23]! < end).toBe(true);
    // A skipped whole hour leaves two columns on one instant; a skipped half hour or a repeated hour none.
    expect(new Set(columns).size).toBe(Math.min(24, Math.ceil((end - day) / HOUR)));
    const rows = plannerRows([], localZone, day);
    const everyDay = { ...work, workDays: [0, 1, 2, 3, 4, 5, 6] };
    expect(runsText(sharedRuns(sharedColumns(rows, columns, everyDay), columns, end), localZone)).toBe("09:00–18:00");
    expect(wallParts(columns[0]!, localZone).day).toBe(new Date(day).getDate());
  });

  it("finds them wherever the zone changes its clocks", () => {
    const changes = zoneOffset(localZone, Date.UTC(2024, 0, 15)) !== zoneOffset(localZone, Date.UTC(2024, 6, 15));
    expect(changeDays.length).toBe(changes ? 2 : 0);
  });
});

describe("the busy row", () => {
  it("places the busy timed events at their overlap with the day", () => {
    const day = startOfDay(new Date(2024, 4, 8, 12).getTime());
    const s = settings({ sources: [source({ id: "local", kind: "local" })] });
    const blocks = busyBlocks(
      [
        event({ title: "cedo", start: day - 2 * HOUR, end: day + 3 * HOUR }),
        event({ title: "livre", start: day + 10 * HOUR, end: day + 11 * HOUR, busy: false }),
        event({ title: "dia", start: day, end: nextDayStart(day), allDay: true }),
        event({ title: "tarde", start: day + 12 * HOUR, end: day + 18 * HOUR }),
      ],
      day,
      s,
    );
    expect(blocks.map((b) => [b.event.title, b.left, b.width])).toEqual([
      ["cedo", 0, 3 / 24],
      ["tarde", 12 / 24, 6 / 24],
    ]);
  });
});
