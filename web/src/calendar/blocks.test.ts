import { describe, expect, it } from "vitest";
import { at, ev } from "./events.fixture";
import { blockBox, blockClasses, hasResizeStrip, locationLine, titleLines } from "./blocks";
import type { LayoutItem } from "./layout";

function item(over: Partial<LayoutItem>): LayoutItem {
  return { event: ev("e", at(9), at(10)), top: 540, height: 60, visualEnd: 600, col: 0, cols: 1, span: 1, continuesBefore: false, continuesAfter: false, ...over };
}

describe("blockBox", () => {
  it("places a block by its minutes, column and span", () => {
    expect(blockBox(item({ col: 1, cols: 3, span: 2 }), 52)).toEqual({
      top: 468,
      height: 50,
      left: 1 / 3,
      width: 2 / 3,
      zIndex: 3,
      short: false,
      roomForLocation: false,
    });
  });

  it.each([
    ["1 minute is drawn 18 px high and short", 1, 16, true, false],
    ["30 minutes (26 px) are short", 30, 24, true, false],
    ["40 minutes (34.7 px) are not", 40, 52 * (40 / 60) - 2, false, false],
    ["67 minutes (58.07 px) leave room for the location", 67, 52 * (67 / 60) - 2, false, true],
  ])("%s", (_, minutes, height, short, room) => {
    const box = blockBox(item({ height: minutes }), 52);
    expect(box.height).toBeCloseTo(height);
    expect([box.short, box.roomForLocation]).toEqual([short, room]);
  });
});

describe("titleLines", () => {
  // Lines of 15 px inside 1 px of padding above and below; the time line and the location line come first.
  it.each([
    ["the smallest tall block (34 px drawn) keeps one line for the title", 40, 52, false, 1],
    ["a block of 50 px: two lines, not three", 60, 50, false, 2],
    ["an hour at 52 px per hour", 60, 52, false, 2],
    ["an hour with its location (58.07 px)", 67, 52, true, 1],
    ["an hour and a half with its location", 90, 52, true, 2],
    ["two hours with a location: three at most", 120, 52, true, 3],
    ["a long block never takes more than three", 300, 96, false, 3],
    ["an hour at 96 px per hour", 60, 96, false, 3],
  ])("%s", (_, minutes, hourHeight, withLocation, lines) => {
    const box = blockBox(item({ height: minutes }), hourHeight);
    expect(titleLines(box, withLocation)).toBe(lines);
    // What is drawn fits: the title, the time line and the location line inside the padding.
    expect((lines + 1 + (withLocation ? 1 : 0)) * 15 + 2).toBeLessThanOrEqual(box.height);
  });
});

describe("locationLine", () => {
  it.each([
    ["Sala 3", "Sala 3"],
    ["  https://meet.example.com/x ", undefined],
    ["HTTP://example.com", undefined],
    ["", undefined],
  ])("shows %j as %j", (location, shown) => {
    expect(locationLine({ location })).toBe(shown);
  });
});

describe("blockClasses", () => {
  const flags = { now: at(9, 30), short: false, selected: false, dragging: false, movable: false };
  it.each([
    ["an invitation awaiting an answer is tentative and pending", { myStatus: "needsAction" }, ["is-tentative", "is-pending", "is-now"]],
    ["a tentative status", { status: "tentative" }, ["is-tentative", "is-now"]],
    ["a declined free focus block", { myStatus: "declined", busy: false, kind: "focus" }, ["is-declined", "is-free", "is-focus", "is-now"]],
  ])("%s", (_, over, expected) => {
    expect(blockClasses(ev("e", at(9), at(10), over), flags).slice(1)).toEqual(expected);
  });

  it("marks past events by their end", () => {
    expect(blockClasses(ev("e", at(8), at(9)), flags)).toContain("is-past");
    expect(blockClasses(ev("e", at(8), at(9, 30)), flags)).not.toContain("is-past");
  });
});

describe("hasResizeStrip", () => {
  it("is only on movable blocks that do not continue into the next day", () => {
    expect(hasResizeStrip({ continuesAfter: false }, true)).toBe(true);
    expect(hasResizeStrip({ continuesAfter: true }, true)).toBe(false);
    expect(hasResizeStrip({ continuesAfter: false }, false)).toBe(false);
  });
});
