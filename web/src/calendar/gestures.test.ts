import { describe, expect, it } from "vitest";
import { addDays, minutesOfDay } from "../i18n/dates";
import { at, monday } from "./events.fixture";
import {
  clickDraftTimes,
  columnAt,
  creationGhost,
  dragStarted,
  ghostDraftTimes,
  grabOffset,
  minuteAt,
  movedTimes,
  previewHeightPx,
  previewParts,
  resizedEnd,
} from "./gestures";

const hourHeight = 52;
const pxPerMinute = hourHeight / 60;
const tuesday = addDays(monday, 1);

describe("dragStarted", () => {
  it.each([
    [4, 0, false],
    [0, 5, false],
    [3, 2, false],
    [6, 0, true],
    [-3, 3, true],
  ])("%i px across and %i px down: %s", (dx, dy, started) => {
    expect(dragStarted(dx, dy)).toBe(started);
  });
});

describe("columnAt", () => {
  const columns = [0, 1, 2].map((i) => ({ left: 56 + i * 100, width: 100 }));
  it.each([
    [10, 0],
    [60, 0],
    [156, 1],
    [355, 2],
    [900, 2],
  ])("x %i is column %i", (x, col) => {
    expect(columnAt(x, columns)).toBe(col);
  });
});

describe("moving a block", () => {
  const event = { start: at(10, 5), end: at(11, 5) };
  // Pressed 25 minutes below the block's start.
  const press = 630;
  const offset = grabOffset(press, event, monday);

  it("snaps to the nearest quarter hour under the grab point", () => {
    expect(offset).toBe(25);
    // 6 px down is about 7 minutes: 10:12 snaps to 10:15.
    expect(movedTimes(event, monday, press + 6 / pxPerMinute, offset)).toEqual({ start: at(10, 15), end: at(11, 15) });
  });

  it.each([
    ["after 23:45 stays at 23:45", { start: at(9), end: at(10) }, 1435, 0, { start: at(23, 45), end: at(0, 45, 1) }],
    ["a 2-hour event to 23:30 ends at 01:30", { start: at(9), end: at(11) }, 1410, 0, { start: at(23, 30), end: at(1, 30, 1) }],
    ["above the day's start stays at midnight", { start: at(9), end: at(10) }, -40, 0, { start: at(0), end: at(1) }],
  ])("%s", (_, times, minute, off, expected) => {
    expect(movedTimes(times, monday, minute, off)).toEqual(expected);
  });

  it("moves to the day of the pointer's column", () => {
    expect(movedTimes({ start: at(9), end: at(10) }, tuesday, 9 * 60, 0)).toEqual({ start: at(9, 0, 1), end: at(10, 0, 1) });
  });

  it("measures the grab from the column's midnight on a block continued from the previous day", () => {
    const night = { start: at(22), end: at(2, 0, 1) };
    expect(grabOffset(60, night, tuesday)).toBe(60);
    expect(grabOffset(60 * 23, night, monday)).toBe(60);
  });
});

describe("resizing a block", () => {
  const event = { start: at(14), end: at(15) };
  it.each([
    ["follows the pointer in quarter hours", 16 * 60 + 8, at(16, 15)],
    ["never ends before start plus 15 minutes", 13 * 60, at(14, 15)],
    ["never ends beyond the next midnight", 1500, at(0, 0, 1)],
    ["ends at the next midnight from minute 1440", 1440, at(0, 0, 1)],
  ])("%s", (_, minute, end) => {
    expect(resizedEnd(event, monday, minute)).toBe(end);
  });

  it("keeps a 23:50 start at least 15 minutes long", () => {
    expect(resizedEnd({ start: at(23, 50), end: at(0, 0, 1) }, monday, 1440)).toBe(at(0, 5, 1));
  });

  it("resizes a block continued from the previous day on its own day", () => {
    const night = { start: at(22), end: at(2, 0, 1) };
    expect(resizedEnd(night, tuesday, 3 * 60 + 20)).toBe(at(3, 15, 1));
    expect(resizedEnd(night, tuesday, -30)).toBe(at(0, 0, 1));
    const late = { start: at(23, 55), end: at(1, 0, 1) };
    expect(resizedEnd(late, tuesday, 0)).toBe(at(0, 10, 1));
  });
});

describe("creating in the grid", () => {
  it("turns a click at 14:40 into 14:30–15:30", () => {
    expect(clickDraftTimes(monday, 14 * 60 + 40)).toEqual({ start: at(14, 30), end: at(15, 30) });
  });

  it("ends a click draft at 23:50 at the next midnight", () => {
    expect(clickDraftTimes(monday, 23 * 60 + 50)).toEqual({ start: at(23, 30), end: at(0, 0, 1) });
    expect(clickDraftTimes(monday, 1440)).toEqual({ start: at(23, 30), end: at(0, 0, 1) });
  });

  it.each([
    ["6 minutes of travel is still a click", 14 * 60 + 40, 14 * 60 + 46, null],
    ["14:40 to 14:50 gives 14:45–15:00", 14 * 60 + 40, 14 * 60 + 50, { startMinute: 885, endMinute: 900 }],
    ["a drag upwards spans the same way", 15 * 60 + 10, 14 * 60 + 20, { startMinute: 855, endMinute: 915 }],
    ["a drag to the bottom ends at midnight", 23 * 60, 1600, { startMinute: 1380, endMinute: 1440 }],
    ["both ends snapping to midnight stay inside the day", 1433, 1440, { startMinute: 1425, endMinute: 1440 }],
  ])("%s", (_, press, minute, ghost) => {
    expect(creationGhost(press, minute)).toEqual(ghost);
  });

  it("turns a ghost ending at 1440 into a draft ending at the next midnight", () => {
    expect(ghostDraftTimes(monday, { startMinute: 1380, endMinute: 1440 })).toEqual({ start: at(23), end: at(0, 0, 1) });
  });
});

describe("drag preview", () => {
  it("shows the part inside each shown day", () => {
    const parts = previewParts({ start: at(23), end: at(1, 30, 1) }, [monday, tuesday, addDays(monday, 2)]);
    expect(parts.map(({ day, top, minutes }) => [day, top, minutes])).toEqual([
      [0, 1380, 60],
      [1, 0, 90],
    ]);
    expect(minutesOfDay(parts[1]!.end)).toBe(90);
  });

  it("is at least 16 px high", () => {
    expect(previewHeightPx(5, hourHeight)).toBe(16);
    expect(previewHeightPx(60, hourHeight)).toBe(52);
  });
});

describe("minuteAt", () => {
  it("reads the minute under the pointer from the column top", () => {
    expect(minuteAt(100 + 26, 100, hourHeight)).toBe(30);
  });
});
