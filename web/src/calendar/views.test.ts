import { afterEach, describe, expect, it } from "vitest";
import { addDays, dateKey } from "../i18n/dates";
import { setLanguage } from "../i18n/translate";
import { monday } from "./events.fixture";
import { calendarTitle, gridView, steppedCursor, viewDays, weekBadgeNumber } from "./views";

afterEach(() => setLanguage("pt"));

const wednesday = addDays(monday, 2);
const keys = (days: number[]) => days.map(dateKey);

describe("viewDays", () => {
  it.each([
    ["day", 1, ["2024-05-08"]],
    ["week", 1, ["2024-05-06", "2024-05-07", "2024-05-08", "2024-05-09", "2024-05-10", "2024-05-11", "2024-05-12"]],
    ["week", 0, ["2024-05-05", "2024-05-06", "2024-05-07", "2024-05-08", "2024-05-09", "2024-05-10", "2024-05-11"]],
    ["workweek", 0, ["2024-05-06", "2024-05-07", "2024-05-08", "2024-05-09", "2024-05-10"]],
    ["month", 1, ["2024-05-06", "2024-05-07", "2024-05-08", "2024-05-09", "2024-05-10", "2024-05-11", "2024-05-12"]],
  ])("%s with weeks from day %i", (view, weekStartsOn, expected) => {
    expect(keys(viewDays(view, wednesday, weekStartsOn))).toEqual(expected);
  });

  it("shows the work week of a Sunday cursor as the Monday to Friday before it", () => {
    expect(keys(viewDays("workweek", addDays(monday, 6), 0))).toEqual([
      "2024-05-06",
      "2024-05-07",
      "2024-05-08",
      "2024-05-09",
      "2024-05-10",
    ]);
  });
});

describe("steppedCursor", () => {
  const jan31 = new Date(2024, 0, 31).getTime();
  it.each([
    ["month", 1, "2024-02-29"],
    ["month", -1, "2023-12-31"],
    ["year", 1, "2025-01-31"],
    ["agenda", 1, "2024-02-14"],
    ["day", -1, "2024-01-30"],
    ["week", 1, "2024-02-07"],
    ["workweek", -1, "2024-01-24"],
  ])("%s %i from 31 January 2024 gives %s", (view, direction, expected) => {
    expect(dateKey(steppedCursor(view, jan31, direction as -1 | 1))).toBe(expected);
  });

  it("gives 28 February in a common year", () => {
    expect(dateKey(steppedCursor("month", new Date(2023, 0, 31).getTime(), 1))).toBe("2023-02-28");
  });
});

describe("weekBadgeNumber", () => {
  it("takes the fourth shown day, so a Sunday week shows the Wednesday's week", () => {
    // Sunday 5 May 2024 belongs to ISO week 18; the Wednesday after it to week 19.
    expect(weekBadgeNumber(viewDays("week", wednesday, 0))).toBe(19);
    expect(weekBadgeNumber(viewDays("workweek", wednesday, 0))).toBe(19);
    expect(weekBadgeNumber(viewDays("day", addDays(monday, -1), 1))).toBe(18);
  });
});

describe("calendarTitle", () => {
  it.each([
    ["pt", "week", "6–12 mai 2024"],
    ["en", "week", "6–12 May 2024"],
    ["pt", "day", "Quarta-feira, 8 de maio de 2024"],
    ["en", "month", "May 2024"],
    ["pt", "month", "Maio de 2024"],
    ["en", "year", "2024"],
    ["en", "agenda", "8 May – 21 Jun 2024"],
  ])("%s %s", (language, view, title) => {
    setLanguage(language);
    expect(calendarTitle(view, wednesday, 1)).toBe(title);
  });
});

describe("gridView", () => {
  it.each([
    ["day", "day"],
    ["workweek", "workweek"],
    ["week", "week"],
    ["month", "week"],
    ["agenda", "week"],
    ["year", "week"],
  ])("draws %s as %s", (view, grid) => {
    expect(gridView(view)).toBe(grid);
  });
});
