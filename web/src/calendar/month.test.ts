import { describe, expect, it } from "vitest";
import { addDays, dateKey } from "../i18n/dates";
import { allDay, at, ev, monday } from "./events.fixture";
import { createMonthLayout, monthCapacity, monthWeeks, shownLanes, weekLayout } from "./month";

describe("monthWeeks", () => {
  it.each([
    ["February 2027 from Monday (28 days from the week's first day)", new Date(2027, 1, 14).getTime(), 1, 4, "2027-02-01"],
    ["March 2026 from Monday (31 days from the week's last day)", new Date(2026, 2, 31).getTime(), 1, 6, "2026-02-23"],
    ["March 2026 from Sunday", new Date(2026, 2, 1).getTime(), 0, 5, "2026-03-01"],
    ["May 2024 from Monday", monday, 1, 5, "2024-04-29"],
  ])("%s", (_name, cursor, weekStartsOn, rows, first) => {
    const weeks = monthWeeks(cursor, weekStartsOn);
    expect(weeks).toHaveLength(rows);
    expect(dateKey(weeks[0]!.start)).toBe(first);
    expect(weeks.every((week) => week.days.length === 7)).toBe(true);
  });

  it("numbers each row by the ISO week of its fourth day", () => {
    expect(monthWeeks(monday, 0).map((week) => week.week)).toEqual([18, 19, 20, 21, 22]);
  });
});

describe("monthCapacity", () => {
  it.each([
    [100, 3],
    [120, 4],
    [53, 1],
    [40, 1],
    [0, 1],
  ])("a row %i px high holds %i lanes", (height, lanes) => {
    expect(monthCapacity(height)).toBe(lanes);
  });
});

describe("weekLayout and shownLanes", () => {
  it("shows two of four lanes and counts the other two items on their day when a row holds three", () => {
    const events = [ev("a", at(9), at(10)), ev("b", at(10), at(11)), ev("c", at(11), at(12)), ev("d", at(12), at(13))];
    const shown = shownLanes(weekLayout(events, monday), monthCapacity(100));
    expect(shown.lanesShown).toBe(2);
    expect(shown.items.map((item) => item.event.id)).toEqual(["a", "b"]);
    expect(shown.hidden).toEqual([2, 0, 0, 0, 0, 0, 0]);
  });

  it("shows every lane when they fit", () => {
    const events = [ev("a", at(9), at(10)), ev("b", at(10), at(11)), ev("c", at(11), at(12))];
    const shown = shownLanes(weekLayout(events, monday), 3);
    expect(shown).toMatchObject({ lanesShown: 3, hidden: [0, 0, 0, 0, 0, 0, 0] });
    expect(shown.items).toHaveLength(3);
  });

  it("counts a hidden bar on every day it covers", () => {
    const events = [allDay("long", 0, 3), ev("a", at(9, 0, 1), at(10, 0, 1)), allDay("hidden", 1, 2)];
    const shown = shownLanes(weekLayout(events, monday), 2);
    expect(shown.items.map((item) => item.event.id)).toEqual(["long"]);
    expect(shown.hidden).toEqual([0, 2, 1, 0, 0, 0, 0]);
  });

  it("draws a three-day all-day event as one item over three cells and a meeting in its day", () => {
    const { items } = weekLayout([allDay("trip", 2, 3), ev("call", at(15, 0, 1), at(16, 0, 1))], monday);
    expect(items.map((item) => [item.event.id, item.startCol, item.endCol])).toEqual([
      ["call", 1, 2],
      ["trip", 2, 5],
    ]);
  });
});

describe("createMonthLayout", () => {
  it("lays a week out again only when the events list is replaced", () => {
    let calls = 0;
    const layout = createMonthLayout((events, start) => (calls++, weekLayout(events, start)));
    const events = [ev("a", at(9), at(10))];
    const weeks = monthWeeks(monday, 1);
    const first = layout(events, weeks);
    expect(calls).toBe(5);
    expect(layout(events, monthWeeks(monday, 1))).toEqual(first);
    expect(calls).toBe(5);
    // June shares its first week with May: only the new weeks are laid out.
    layout(events, monthWeeks(addDays(monday, 31), 1));
    expect(calls).toBe(9);
    layout([...events], weeks);
    expect(calls).toBe(14);
  });
});
