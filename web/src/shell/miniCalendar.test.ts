import { describe, expect, it } from "vitest";
import { ev, monday } from "../calendar/events.fixture";
import { addDays, dateKey } from "../i18n/dates";
import { eventDayKeys, miniMonth, movedDay, shownDayKeys } from "./miniCalendar";

describe("miniMonth", () => {
  it("draws six weeks from the week of the first day, numbered by each row's fourth day", () => {
    // May 2024 begins on a Wednesday.
    const weeks = miniMonth(monday, 1);
    expect(weeks).toHaveLength(6);
    expect(dateKey(weeks[0]!.days[0]!)).toBe("2024-04-29");
    expect(weeks.map((w) => w.week)).toEqual([18, 19, 20, 21, 22, 23]);
    const sunday = miniMonth(monday, 0);
    expect(dateKey(sunday[0]!.days[0]!)).toBe("2024-04-28");
    // A Sunday row's fourth day is its Wednesday.
    expect(sunday[0]!.week).toBe(18);
  });

  it("numbers the turn of the year by ISO weeks", () => {
    const weeks = miniMonth(new Date(2021, 0, 15).getTime(), 1);
    expect(weeks[0]!.week).toBe(53);
    expect(weeks[1]!.week).toBe(1);
  });
});

describe("shownDayKeys", () => {
  const wednesday = addDays(monday, 2);
  it("highlights Monday to Friday of the work week when weeks start on Sunday", () => {
    expect([...shownDayKeys("calendar", "workweek", addDays(monday, -1), 0)]).toEqual([
      "2024-04-29",
      "2024-04-30",
      "2024-05-01",
      "2024-05-02",
      "2024-05-03",
    ]);
    expect([...shownDayKeys("calendar", "workweek", wednesday, 0)]).toEqual([
      "2024-05-06",
      "2024-05-07",
      "2024-05-08",
      "2024-05-09",
      "2024-05-10",
    ]);
  });

  it("highlights nothing on other pages", () => {
    expect(shownDayKeys("settings", "week", wednesday, 1).size).toBe(0);
  });

  it.each(["day", "month", "year", "agenda"] as const)("highlights only the cursor's day in the %s view", (view) => {
    expect([...shownDayKeys("calendar", view, wednesday, 1)]).toEqual(["2024-05-08"]);
  });
});

describe("eventDayKeys", () => {
  it("marks days with a starting event from 7 days before the month to 45 after its first day", () => {
    const first = new Date(2024, 4, 1).getTime();
    const at = (days: number, over = {}) => ev(`e${days}`, addDays(first, days) + 9 * 3600_000, addDays(first, days) + 10 * 3600_000, over);
    const keys = eventDayKeys([at(-8), at(-7), at(10), at(10, { kind: "holiday" }), at(44), at(45)], monday);
    expect([...keys]).toEqual(["2024-04-24", "2024-05-11", "2024-06-14"]);
  });
});

describe("movedDay", () => {
  // Wednesday 31 January 2024.
  const day = new Date(2024, 0, 31).getTime();
  it.each([
    ["ArrowLeft", 1, "2024-01-30"],
    ["ArrowRight", 1, "2024-02-01"],
    ["ArrowUp", 1, "2024-01-24"],
    ["ArrowDown", 1, "2024-02-07"],
    ["Home", 1, "2024-01-29"],
    ["End", 1, "2024-02-04"],
    ["Home", 0, "2024-01-28"],
    ["End", 0, "2024-02-03"],
    ["PageDown", 1, "2024-02-29"],
    ["PageUp", 1, "2023-12-31"],
  ])("%s with weeks from day %i goes to %s", (key, weekStartsOn, expected) => {
    expect(dateKey(movedDay(day, key, weekStartsOn)!)).toBe(expected);
  });

  it("ignores other keys", () => {
    expect(movedDay(day, "a", 1)).toBeNull();
  });
});
