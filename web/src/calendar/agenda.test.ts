import { describe, expect, it } from "vitest";
import { addDays, atMinutes, dateKey, MINUTE, nextDayStart, startOfDay } from "../i18n/dates";
import { agendaDays } from "./agenda";
import { allDay, at, ev, monday } from "./events.fixture";

const summary = (days: ReturnType<typeof agendaDays>) => days.map((day) => [dateKey(day.day), day.events.map((e) => e.id)]);

/** Days of this year and the next on which the running zone's offset changes. */
function clockChangeDays(): number[] {
  const found: number[] = [];
  const from = new Date(new Date().getFullYear(), 0, 1).getTime();
  for (let d = from; d < addDays(from, 730); d = nextDayStart(d)) {
    if (new Date(d).getTimezoneOffset() !== new Date(nextDayStart(d) - 1).getTimezoneOffset()) found.push(d);
  }
  return found;
}

describe("agendaDays", () => {
  it("lists all-day events first, then by start, and leaves out empty days", () => {
    const events = [ev("late", at(15), at(16)), ev("early", at(9), at(10)), allDay("holiday", 0, 1), ev("thu", at(9, 0, 3), at(10, 0, 3))];
    expect(summary(agendaDays(events, monday))).toEqual([
      ["2024-05-06", ["holiday", "early", "late"]],
      ["2024-05-09", ["thu"]],
    ]);
  });

  it.each([
    ["00:00:30", 30_000, ["2024-05-06"]],
    ["00:01", MINUTE, ["2024-05-06", "2024-05-07"]],
    ["02:00", 2 * 60 * MINUTE, ["2024-05-06", "2024-05-07"]],
  ])("shows an overnight meeting ending at %s on the right days", (_end, after, days) => {
    const events = [ev("night", at(22), addDays(monday, 1) + after)];
    expect(agendaDays(events, monday).map((day) => dateKey(day.day))).toEqual(days);
  });

  it("keeps a multi-day all-day event on each of its days and starts at the cursor's day", () => {
    const events = [allDay("trip", -1, 3)];
    expect(summary(agendaDays(events, addDays(monday, 0) + 15 * 60 * MINUTE))).toEqual([
      ["2024-05-06", ["trip"]],
      ["2024-05-07", ["trip"]],
    ]);
  });

  it("covers 45 days and nothing after", () => {
    const events = [ev("in", at(9, 0, 44), at(10, 0, 44)), ev("out", at(9, 0, 45), at(10, 0, 45))];
    expect(summary(agendaDays(events, monday))).toEqual([["2024-06-19", ["in"]]]);
    expect(agendaDays([], monday)).toEqual([]);
  });

  it("puts events of the zone's clock-change days on their own days", () => {
    for (const day of clockChangeDays()) {
      const late = ev("late", atMinutes(day, 23 * 60 + 15), atMinutes(day, 23 * 60 + 45));
      const early = ev("early", atMinutes(day, 30), atMinutes(day, 60 + 30));
      const next = ev("next", atMinutes(nextDayStart(day), 30), atMinutes(nextDayStart(day), 60));
      const days = agendaDays([late, early, next], addDays(day, -1));
      expect(summary(days)).toEqual([
        [dateKey(day), ["early", "late"]],
        [dateKey(nextDayStart(day)), ["next"]],
      ]);
      expect(days[0]!.day).toBe(startOfDay(day));
    }
  });
});
