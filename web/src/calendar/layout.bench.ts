// A week of 500 events, many of them overlapping: the grid's whole layout has
// to fit in one 16 ms frame. A bare sort of the same events is the yardstick.
// The clock tick case redraws with the same inputs and must not lay out again.
import { bench, describe } from "vitest";
import { addDays, MINUTE } from "../i18n/dates";
import type { Event } from "../model/records";
import { computeGridLayout, createGridLayout } from "./gridLayout";
import { allDayLanes, layoutDay } from "./layout";

const monday = new Date(2024, 4, 6).getTime();
const week = Array.from({ length: 7 }, (_, i) => addDays(monday, i));

// A fixed pseudo-random sequence, so every run lays out the same week.
let seed = 7;
const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;

const events: Event[] = Array.from({ length: 500 }, (_, i) => {
  const day = week[i % 7]!;
  if (i % 25 === 0) {
    return { id: `a${i}`, uid: `a${i}`, sourceId: "local", title: "", start: day, end: addDays(day, 1 + (i % 3)), allDay: true };
  }
  // Most events crowd into working hours so that groups grow wide.
  const start = day + (8 * 60 + Math.floor(random() * 10 * 4) * 15) * MINUTE;
  const end = start + (15 + Math.floor(random() * 8) * 15) * MINUTE;
  return { id: `e${i}`, uid: `e${i}`, sourceId: "local", title: `Evento ${i}`, start, end, allDay: false };
});

let layoutCalls = 0;
const counted = {
  layoutDay: (...args: Parameters<typeof layoutDay>) => (layoutCalls++, layoutDay(...args)),
  allDayLanes: (...args: Parameters<typeof allDayLanes>) => (layoutCalls++, allDayLanes(...args)),
};
const grid = createGridLayout(counted);
grid(events, week);
const afterFirstDraw = layoutCalls;
// Four ticks of the clock: the grid is drawn again with the same events and days.
for (let tick = 0; tick < 4; tick++) grid(events, [...week]);
console.log(`layout calls: ${afterFirstDraw} for the first draw, ${layoutCalls - afterFirstDraw} for 4 clock ticks after it`);

describe("time grid layout of a 500-event week", () => {
  bench("bare sort of the same events", () => {
    [...events].sort((a, b) => a.start - b.start || b.end - a.end);
  });

  bench("layoutDay for 7 days + allDayLanes", () => {
    computeGridLayout(events, week, { layoutDay, allDayLanes });
  });

  bench("15 s clock tick redraw (memoised)", () => {
    grid(events, [...week]);
    if (layoutCalls !== afterFirstDraw) throw new Error(`a clock tick laid out again (${layoutCalls - afterFirstDraw} calls)`);
  });
});
