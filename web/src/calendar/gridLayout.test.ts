import { describe, expect, it, vi } from "vitest";
import { addDays } from "../i18n/dates";
import { allDay, at, ev, monday } from "./events.fixture";
import { createGridLayout } from "./gridLayout";
import { allDayLanes, layoutDay } from "./layout";

const week = Array.from({ length: 7 }, (_, i) => addDays(monday, i));

describe("createGridLayout", () => {
  it("cuts the events to the shown days and splits timed from all-day items", () => {
    const grid = createGridLayout();
    const layout = grid(
      [ev("before", at(9, 0, -1), at(10, 0, -1)), ev("m", at(9), at(10)), allDay("a", 1, 1), ev("night", at(20, 0, 2), at(10, 0, 3))],
      week,
    );
    expect(layout.lanes.map((l) => l.event.id)).toEqual(["a", "night"]);
    expect(layout.laneCount).toBe(1);
    expect(layout.columns.map((c) => c.map((i) => i.event.id))).toEqual([["m"], [], [], [], [], [], []]);
  });

  it("lays out again only when the events or the days change", () => {
    const fns = { layoutDay: vi.fn(layoutDay), allDayLanes: vi.fn(allDayLanes) };
    const grid = createGridLayout(fns);
    const events = [ev("m", at(9), at(10))];
    const first = grid(events, week);
    expect(grid(events, [...week])).toBe(first);
    expect(fns.allDayLanes).toHaveBeenCalledTimes(1);
    expect(fns.layoutDay).toHaveBeenCalledTimes(7);
    const replaced = [ev("m", at(9), at(11))];
    grid(replaced, week);
    expect(fns.allDayLanes).toHaveBeenCalledTimes(2);
    grid(replaced, week.slice(0, 5));
    expect(fns.allDayLanes).toHaveBeenCalledTimes(3);
  });

  it("keeps the layout for a new list whose events on the shown days are the same records", () => {
    const fns = { layoutDay: vi.fn(layoutDay), allDayLanes: vi.fn(allDayLanes) };
    const grid = createGridLayout(fns);
    const shown = [ev("m", at(9), at(10)), allDay("a", 1, 1)];
    const first = grid(shown, week);
    // Events of other weeks come and go around them.
    const wider = [ev("before", at(9, 0, -3), at(10, 0, -3)), ...shown, ev("after", at(9, 0, 9), at(10, 0, 9))];
    expect(grid(wider, week)).toBe(first);
    expect(grid(wider.slice(1), week)).toBe(first);
    expect(fns.allDayLanes).toHaveBeenCalledTimes(1);
    // A record replaced on a shown day, or a different order, lays out again.
    expect(grid([shown[0]!, { ...shown[1]! }], week)).not.toBe(first);
    expect(grid([shown[1]!, shown[0]!], week)).not.toBe(first);
    expect(fns.allDayLanes).toHaveBeenCalledTimes(3);
  });
});
