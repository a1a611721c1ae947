// The month view's six weeks of 3,000 events and the year heat map of 20,000
// events must each fit in one 16 ms frame; a bare sort of the same events is
// the yardstick. A clock tick redraws with the same inputs and must compute
// nothing again.
import { bench, describe } from "vitest";
import { addDays, MINUTE } from "../i18n/dates";
import type { Event } from "../model/records";
import { defaultSettings } from "../store/settings";
import { createMonthLayout, monthWeeks, weekLayout } from "./month";
import { yearFigures } from "./year";
import { memoByIdentity } from "../model/memo";

// A fixed pseudo-random sequence, so every run draws the same events.
let seed = 11;
const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;

function events(count: number, first: number, days: number): Event[] {
  return Array.from({ length: count }, (_, i) => {
    const day = addDays(first, Math.floor(random() * days));
    if (i % 40 === 0) {
      return { id: `a${i}`, uid: `a${i}`, sourceId: "local", title: "", start: day, end: addDays(day, 1 + (i % 4)), allDay: true };
    }
    const start = day + (7 * 60 + Math.floor(random() * 12 * 4) * 15) * MINUTE;
    const end = start + (15 + Math.floor(random() * 8) * 15) * MINUTE;
    return { id: `e${i}`, uid: `e${i}`, sourceId: "local", title: `Evento ${i}`, start, end, allDay: false };
  });
}

const may = new Date(2024, 4, 15).getTime();
const weeks = monthWeeks(may, 1);
const monthEvents = events(3000, weeks[0]!.start, weeks.length * 7);
const yearEvents = events(20_000, new Date(2024, 0, 1).getTime(), 366);
const settings = defaultSettings;

let computed = 0;
const month = createMonthLayout((list, start) => (computed++, weekLayout(list, start)));
const year = memoByIdentity((list: readonly Event[], y: number, sources: typeof settings.sources) => (computed++, yearFigures(list, y, { sources })));
month(monthEvents, weeks);
year(yearEvents, 2024, settings.sources);
const afterFirstDraw = computed;
// Four ticks of the clock: the views are drawn again with the same inputs.
for (let tick = 0; tick < 4; tick++) {
  month(monthEvents, monthWeeks(may, 1));
  year(yearEvents, 2024, settings.sources);
}
console.log(`month weeks and year figures computed: ${afterFirstDraw} for the first draw, ${computed - afterFirstDraw} for 4 clock ticks after it`);

describe("month view of six weeks with 3,000 events", () => {
  bench("bare sort of the same events", () => {
    [...monthEvents].sort((a, b) => a.start - b.start || b.end - a.end);
  });
  bench("lanes of every week", () => {
    for (const week of weeks) weekLayout(monthEvents, week.start);
  });
  bench("15 s clock tick redraw (memoised)", () => {
    month(monthEvents, monthWeeks(may, 1));
    if (computed !== afterFirstDraw) throw new Error("a clock tick laid the month out again");
  });
});

describe("year heat map of 20,000 events", () => {
  bench("bare sort of the same events", () => {
    [...yearEvents].sort((a, b) => a.start - b.start || b.end - a.end);
  });
  bench("yearFigures", () => {
    yearFigures(yearEvents, 2024, settings);
  });
  bench("15 s clock tick redraw (memoised)", () => {
    year(yearEvents, 2024, settings.sources);
    if (computed !== afterFirstDraw) throw new Error("a clock tick computed the year again");
  });
});
