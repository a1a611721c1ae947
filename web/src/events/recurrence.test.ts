import { afterEach, describe, expect, it } from "vitest";
import { addDays, dateKey } from "../i18n/dates";
import { setLanguage } from "../i18n/translate";
import { event } from "../model/records.fixture";
import type { Event, LocalRecurrence } from "../model/records";
import {
  buildGraphRecurrence,
  buildRrule,
  createSeriesExpander,
  expandLocalSeries,
  normaliseRecurrence,
  recurrenceText,
  seriesOccurrences,
} from "./recurrence";

const at = (y: number, m: number, d: number, h = 9, min = 0) => new Date(y, m - 1, d, h, min).getTime();
const far = at(2100, 1, 1);
const keys = (list: number[]) => list.map((t) => `${dateKey(t)} ${new Date(t).getHours()}:${new Date(t).getMinutes()}`);

afterEach(() => setLanguage("pt"));

describe("normaliseRecurrence", () => {
  it.each([
    ["absent stays absent", undefined, undefined],
    ["null stays absent", null, undefined],
    ["interval floored, at least 1", { freq: "daily", interval: 2.7 }, { freq: "daily", interval: 2 }],
    ["interval absent counts as 1", { freq: "daily" }, { freq: "daily", interval: 1 }],
    ["a non-numeric interval counts as 1", { freq: "daily", interval: "x" }, { freq: "daily", interval: 1 }],
    ["a zero interval counts as 1", { freq: "daily", interval: 0 }, { freq: "daily", interval: 1 }],
    ["byDay deduplicated and sorted", { freq: "weekly", byDay: [3, 0, 3] }, { freq: "weekly", interval: 1, byDay: [0, 3] }],
    ["byDay only for weekly", { freq: "daily", byDay: [1] }, { freq: "daily", interval: 1 }],
    ["an empty byDay is dropped", { freq: "weekly", byDay: [] }, { freq: "weekly", interval: 1 }],
    ["until wins over count", { freq: "daily", until: "2024-05-01", count: 3 }, { freq: "daily", interval: 1, until: "2024-05-01" }],
    ["an empty until is dropped", { freq: "daily", until: "", count: 3.9 }, { freq: "daily", interval: 1, count: 3 }],
    ["a non-numeric count counts as 1", { freq: "daily", count: "x" }, { freq: "daily", interval: 1, count: 1 }],
    ["exdates only when not empty", { freq: "daily", exdates: [] }, { freq: "daily", interval: 1 }],
    ["other fields dropped", { freq: "daily", exdates: [5], extra: 1 }, { freq: "daily", interval: 1, exdates: [5] }],
  ])("%s", (_, rule, expected) => {
    expect(normaliseRecurrence(rule as unknown as LocalRecurrence)).toEqual(expected);
  });
});

describe("seriesOccurrences", () => {
  it.each([
    [
      "monthly on the 31st skips short months without counting them",
      at(2024, 1, 31),
      { freq: "monthly", count: 4 },
      ["2024-01-31 9:0", "2024-03-31 9:0", "2024-05-31 9:0", "2024-07-31 9:0"],
    ],
    [
      "yearly on 29 February only in leap years",
      at(2024, 2, 29),
      { freq: "yearly", count: 3 },
      ["2024-02-29 9:0", "2028-02-29 9:0", "2032-02-29 9:0"],
    ],
    [
      "weekly weeks begin on Monday: Wednesday, then that week's Sunday",
      at(2024, 5, 8),
      { freq: "weekly", byDay: [0, 3], count: 3 },
      ["2024-05-08 9:0", "2024-05-12 9:0", "2024-05-15 9:0"],
    ],
    [
      "count with an excluded occurrence",
      at(2024, 5, 1),
      { freq: "daily", count: 5, exdates: [at(2024, 5, 2)] },
      ["2024-05-01 9:0", "2024-05-03 9:0", "2024-05-04 9:0", "2024-05-05 9:0"],
    ],
    ["until equal to the start day", at(2024, 5, 1), { freq: "daily", until: "2024-05-01" }, ["2024-05-01 9:0"]],
    [
      "an occurrence at 23:30 on the until day",
      at(2024, 5, 1, 23, 30),
      { freq: "daily", until: "2024-05-02" },
      ["2024-05-01 23:30", "2024-05-02 23:30"],
    ],
    [
      "every 2 weeks on the weekday of the start",
      at(2024, 5, 6),
      { freq: "weekly", interval: 2, count: 3 },
      ["2024-05-06 9:0", "2024-05-20 9:0", "2024-06-03 9:0"],
    ],
    [
      "every 3 days",
      at(2024, 5, 30),
      { freq: "daily", interval: 3, count: 3 },
      ["2024-05-30 9:0", "2024-06-02 9:0", "2024-06-05 9:0"],
    ],
  ] as const)("%s", (_, start, rule, expected) => {
    expect(keys(seriesOccurrences(start, rule as LocalRecurrence, 0, far))).toEqual(expected);
  });

  it("counts occurrences before the range toward count", () => {
    const list = seriesOccurrences(at(2024, 5, 1), { freq: "daily", count: 5 }, at(2024, 5, 4), far);
    expect(keys(list)).toEqual(["2024-05-04 9:0", "2024-05-05 9:0"]);
  });

  it("keeps the wall-clock time across a change of summer time", () => {
    const list = seriesOccurrences(at(2024, 3, 1), { freq: "daily" }, 0, at(2024, 11, 30));
    expect(new Set(list.map((t) => new Date(t).getHours()))).toEqual(new Set([9]));
  });

  it("collects at most 2000", () => {
    const list = seriesOccurrences(at(2024, 1, 1), { freq: "daily", count: 3000 }, 0, far);
    expect(list).toHaveLength(2000);
    expect(list[1999]).toBe(addDays(at(2024, 1, 1), 1999));
  });

  it.each([
    ["daily", 40_000],
    ["yearly", 400],
  ] as const)("stops a %s walk after its step cap", (freq, cap) => {
    // From far past the range start: the walk ends at its cap without an occurrence.
    const start = at(1900, 1, 1);
    const from = freq === "daily" ? addDays(start, cap + 1) : at(1900 + cap + 1, 1, 1);
    expect(seriesOccurrences(start, { freq }, from, at(3000, 1, 1))).toEqual([]);
  });
});

describe("expandLocalSeries", () => {
  it("replaces a master by its occurrences and passes other events through", () => {
    const single = event({ id: "local:s" });
    const master = event({ id: "local:m", uid: "", start: at(2024, 5, 1, 9), end: at(2024, 5, 1, 10), rrule: { freq: "daily", count: 2 } });
    const [a, b, c] = expandLocalSeries([single, master], 0, far);
    expect(a).toBe(single);
    expect(b).toMatchObject({ id: `local:m@${at(2024, 5, 1)}`, uid: "local:m", masterId: "local:m", recurring: true, end: at(2024, 5, 1, 10) });
    expect(b.rrule).toBe(master.rrule);
    expect(c.start).toBe(at(2024, 5, 2));
  });

  it("keeps an occurrence that began before the range but runs into it", () => {
    const master = event({ start: at(2024, 5, 1, 22), end: at(2024, 5, 2, 2), rrule: { freq: "daily", count: 2 } });
    const list = expandLocalSeries([master], at(2024, 5, 2, 0), at(2024, 5, 2, 1));
    expect(list.map((e) => e.start)).toEqual([at(2024, 5, 1, 22)]);
  });

  it("ends all-day occurrences whole calendar days later, with date keys", () => {
    // Two days across the spring change of summer time in Europe and America alike.
    const start = at(2024, 3, 9, 0);
    const master = event({ allDay: true, start, end: addDays(start, 2), rrule: { freq: "weekly", count: 4 } });
    const list = expandLocalSeries([master], 0, far);
    for (const occurrence of list) {
      expect(new Date(occurrence.end).getHours()).toBe(0);
      expect(occurrence.endDate).toBe(dateKey(addDays(occurrence.start, 2)));
      expect(occurrence.startDate).toBe(dateKey(occurrence.start));
    }
  });
});

describe("createSeriesExpander", () => {
  type Edit = [name: string, edit: (list: readonly Event[]) => Event[], from?: number, to?: number];
  const from = at(2024, 1, 1, 0);
  const to = at(2025, 1, 1, 0);
  const daily = event({ id: "local:d", start: at(2023, 12, 20, 8), end: at(2023, 12, 20, 9), rrule: { freq: "daily" } });
  const weekly = event({ id: "local:w", start: at(2024, 2, 5, 14), end: at(2024, 2, 5, 15), rrule: { freq: "weekly", byDay: [1, 3] } });
  const allDay = event({ id: "local:a", allDay: true, start: at(2024, 3, 9, 0), end: at(2024, 3, 11, 0), rrule: { freq: "monthly", count: 8 } });
  const single = event({ id: "local:s", start: at(2024, 6, 1, 10), end: at(2024, 6, 1, 11) });
  const replace = (list: readonly Event[], id: string, over: Partial<Event>) => list.map((e) => (e.id === id ? { ...e, ...over } : e));

  // Each edit applies to the list the previous one left, as a user's edits do.
  const edits: Edit[] = [
    ["first list", () => [daily, weekly, allDay, single]],
    ["an occurrence deleted", (list) => replace(list, "local:d", { rrule: { freq: "daily", exdates: [at(2024, 1, 3, 8)] } })],
    ["a series retimed", (list) => replace(list, "local:w", { start: at(2024, 2, 6, 16), end: at(2024, 2, 6, 18) })],
    ["a rule changed", (list) => replace(list, "local:a", { rrule: { freq: "weekly", until: "2024-05-01" } })],
    ["a series added", (list) => [...list, event({ id: "local:y", start: at(2020, 2, 29, 9), end: at(2020, 2, 29, 10), rrule: { freq: "yearly" } })]],
    ["a single event edited", (list) => replace(list, "local:s", { title: "Outro" })],
    ["a series made single", (list) => replace(list, "local:d", { rrule: undefined })],
    ["a series deleted", (list) => list.filter((e) => e.id !== "local:w")],
    ["the same records in a new list", (list) => [...list]],
    ["the window moved", (list) => [...list], at(2024, 3, 1, 0), at(2025, 3, 1, 0)],
    ["every record copied", (list) => list.map((e) => ({ ...e }))],
    ["everything removed", () => []],
  ];

  it("equals a full expansion after each edit", () => {
    const expand = createSeriesExpander();
    let list: readonly Event[] = [];
    for (const [name, edit, f = from, t = to] of edits) {
      list = edit(list);
      expect(expand(list, f, t), name).toEqual(expandLocalSeries(list, f, t));
    }
  });

  it("keeps the occurrences of untouched series and rebuilds the edited one", () => {
    const expand = createSeriesExpander();
    const first = expand([daily, weekly], from, to);
    const second = expand(replace([daily, weekly], "local:w", { title: "Novo" }), from, to);
    const ofSeries = (list: Event[], id: string) => list.filter((e) => e.masterId === id);
    ofSeries(second, "local:d").forEach((occurrence, i) => expect(occurrence).toBe(ofSeries(first, "local:d")[i]));
    expect(ofSeries(second, "local:w")[0]).not.toBe(ofSeries(first, "local:w")[0]);
    expect(ofSeries(second, "local:w")[0]!.title).toBe("Novo");
  });
});

describe("recurrenceText", () => {
  const wednesday = at(2024, 5, 8);
  it.each([
    [{ freq: "daily" }, "Todos os dias"],
    [{ freq: "daily", interval: 3 }, "A cada 3 dias"],
    [{ freq: "weekly", byDay: [1, 2, 3, 4, 5] }, "Dias úteis (seg a sex)"],
    [{ freq: "weekly", interval: 2, byDay: [1, 2, 3, 4, 5] }, "A cada 2 semanas: segunda, terça, quarta, quinta, sexta"],
    [{ freq: "weekly", byDay: [0, 3] }, "Semanalmente: quarta, domingo"],
    [{ freq: "weekly" }, "Semanalmente: quarta"],
    [{ freq: "monthly" }, "Mensalmente, no dia 8"],
    [{ freq: "monthly", interval: 2, count: 5 }, "A cada 2 meses, no dia 8, 5 vezes"],
    [{ freq: "yearly", interval: 2 }, "Anualmente, a 8 de maio"],
    [{ freq: "daily", until: "2024-06-30" }, "Todos os dias, até 30 jun 2024"],
  ])("%j in Portuguese", (rule, text) => {
    expect(recurrenceText(rule as LocalRecurrence, wednesday)).toBe(text);
  });

  it("speaks English", () => {
    setLanguage("en");
    expect(recurrenceText({ freq: "weekly", byDay: [0, 3], count: 2 }, wednesday)).toBe("Weekly: Wed, Sun, 2 times");
    expect(recurrenceText({ freq: "yearly" }, wednesday)).toBe("Yearly on 8 May");
  });
});

describe("buildRrule", () => {
  const offsetAtUntil = new Date(2025, 2, 31, 23, 59, 59).getTimezoneOffset();

  it.runIf(offsetAtUntil === -60)("gives the example for a zone at UTC+1", () => {
    const rule: LocalRecurrence = { freq: "weekly", interval: 2, byDay: [1, 3], until: "2025-03-31" };
    expect(buildRrule(rule, at(2025, 1, 6))).toBe("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20250331T225959Z");
  });

  it("ends at the last local second of the until day", () => {
    const last = new Date(2025, 2, 31, 23, 59, 59).toISOString().replace(/[-:]/g, "").replace(".000", "");
    expect(buildRrule({ freq: "daily", until: "2025-03-31" }, at(2025, 1, 6))).toBe(`FREQ=DAILY;UNTIL=${last}`);
  });

  it.each([
    [{ freq: "daily", interval: 1, count: 3 }, "FREQ=DAILY;COUNT=3"],
    [{ freq: "weekly" }, "FREQ=WEEKLY;BYDAY=WE"],
    [{ freq: "weekly", byDay: [3, 0] }, "FREQ=WEEKLY;BYDAY=WE,SU"],
    [{ freq: "monthly", interval: 3 }, "FREQ=MONTHLY;INTERVAL=3"],
    [{ freq: "yearly" }, "FREQ=YEARLY"],
  ])("%j", (rule, text) => {
    expect(buildRrule(rule as LocalRecurrence, at(2024, 5, 8))).toBe(text);
  });
});

describe("buildGraphRecurrence", () => {
  const start = at(2024, 5, 8);
  it.each([
    [{ freq: "daily", interval: 2 }, { type: "daily", interval: 2 }, { type: "noEnd" }],
    [
      { freq: "weekly", byDay: [0, 3], count: 4 },
      { type: "weekly", interval: 1, daysOfWeek: ["sunday", "wednesday"], firstDayOfWeek: "monday" },
      { type: "numbered", numberOfOccurrences: 4 },
    ],
    [{ freq: "weekly" }, { type: "weekly", interval: 1, daysOfWeek: ["wednesday"], firstDayOfWeek: "monday" }, { type: "noEnd" }],
    [
      { freq: "monthly", until: "2024-12-31" },
      { type: "absoluteMonthly", interval: 1, dayOfMonth: 8 },
      { type: "endDate", endDate: "2024-12-31" },
    ],
    [{ freq: "yearly", interval: 0 }, { type: "absoluteYearly", interval: 1, dayOfMonth: 8, month: 5 }, { type: "noEnd" }],
  ])("%j", (rule, pattern, range) => {
    expect(buildGraphRecurrence(rule as LocalRecurrence, start, "GMT Standard Time")).toEqual({
      pattern,
      range: { startDate: "2024-05-08", recurrenceTimeZone: "GMT Standard Time", ...range },
    });
  });
});
