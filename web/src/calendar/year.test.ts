import { describe, expect, it } from "vitest";
import { addDays, atMinutes, dayDiff, MINUTE } from "../i18n/dates";
import { settings, source } from "../model/records.fixture";
import { ev } from "./events.fixture";
import { heatLevel, yearFigures } from "./year";

const jan1 = new Date(2026, 0, 1).getTime();
const day = (n: number) => addDays(jan1, n);
const sets = settings({ sources: [source({ id: "local", kind: "local" }), source({ id: "h", kind: "holidays" })] });

describe("heatLevel", () => {
  it.each([
    [0, 0],
    [-5, 0],
    [1, 1],
    [90, 1],
    [119, 1],
    [120, 2],
    [239, 2],
    [240, 3],
    [359, 3],
    [360, 4],
    [900, 4],
  ])("%i busy minutes give level %i", (minutes, level) => {
    expect(heatLevel(minutes)).toBe(level);
  });
});

describe("yearFigures", () => {
  it("has a day for every date of the year", () => {
    expect(yearFigures([], 2026, sets).days).toHaveLength(365);
    expect(yearFigures([], 2024, sets).days).toHaveLength(366);
  });

  it("marks every day of a two-day holiday and counts nothing for it", () => {
    const holiday = ev("h1", day(10), day(12), { allDay: true, kind: "holiday", title: "Carnaval", sourceId: "h" });
    const figures = yearFigures([holiday], 2026, sets);
    expect(figures.holidays.slice(9, 13)).toEqual([undefined, "Carnaval", "Carnaval", undefined]);
    expect(figures.counts.reduce((a, b) => a + b)).toBe(0);
    expect(figures.busyMinutes.reduce((a, b) => a + b)).toBe(0);
  });

  it("counts all-day events but adds no busy time for them", () => {
    const figures = yearFigures([ev("a", day(3), day(4), { allDay: true }), ev("b", day(3), day(5), { allDay: true })], 2026, sets);
    expect([figures.counts[3], figures.counts[4], heatLevel(figures.busyMinutes[3]!)]).toEqual([2, 0, 0]);
  });

  it("adds the busy minutes of timed events and leaves out free and declined ones", () => {
    const at = (minutes: number) => atMinutes(day(40), minutes);
    const figures = yearFigures(
      [
        ev("a", at(540), at(630)),
        ev("b", at(660), at(720)),
        ev("free", at(600), at(900), { busy: false }),
        ev("declined", at(600), at(900), { myStatus: "declined" }),
      ],
      2026,
      sets,
    );
    expect([figures.counts[40], figures.busyMinutes[40]]).toEqual([4, 150]);
  });

  it("spreads a three-day meeting over the days it covers and counts it on its first day", () => {
    const start = atMinutes(day(100), 12 * 60);
    const figures = yearFigures([ev("long", start, addDays(start, 3))], 2026, sets);
    const covered = [99, 100, 101, 102, 103, 104].map((i) => figures.busyMinutes[i]);
    expect(covered).toEqual([0, 720, (day(102) - day(101)) / MINUTE, (day(103) - day(102)) / MINUTE, 720, 0]);
    expect(figures.counts.slice(99, 104)).toEqual([0, 1, 0, 0, 0]);
  });

  it("keeps what an event crossing the new year adds inside the year", () => {
    const start = atMinutes(new Date(2025, 11, 31).getTime(), 23 * 60);
    const figures = yearFigures([ev("nye", start, atMinutes(jan1, 60))], 2026, sets);
    expect([figures.counts[0], figures.busyMinutes[0]]).toEqual([0, 60]);
    expect(dayDiff(jan1, figures.days[364]!)).toBe(364);
  });
});
