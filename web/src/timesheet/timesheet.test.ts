import { afterEach, describe, expect, it } from "vitest";
import { clockChangeDays, clockChangeZones, inZone } from "../i18n/dates.fixture";
import { DAY, HOUR, nextDayStart } from "../i18n/dates";
import { setHour12, setLanguage } from "../i18n/translate";
import { event, project, settings, source } from "../model/records.fixture";
import type { Event } from "../model/records";
import {
  computeTimesheet,
  csvFileName,
  hoursText,
  periodColumns,
  rowValue,
  timesheetCsv,
  timesheetRows,
  totalValue,
} from "./timesheet";

const local = (month: number, day: number, hour = 0, minute = 0) => new Date(2024, month - 1, day, hour, minute).getTime();

afterEach(() => {
  setLanguage("pt");
  setHour12(false);
});

describe("periodColumns", () => {
  it("gives the seven local days of the week from the chosen first weekday", () => {
    const monday = periodColumns("week", local(5, 8, 10), 1);
    expect(monday.map((c) => new Date(c.start).getDate())).toEqual([6, 7, 8, 9, 10, 11, 12]);
    expect(monday[6]!.end).toBe(local(5, 13));
    const sunday = periodColumns("week", local(5, 8, 10), 0);
    expect(sunday.map((c) => new Date(c.start).getDate())).toEqual([5, 6, 7, 8, 9, 10, 11]);
  });

  it("clips Monday-based weeks to a month that starts on a Sunday, whatever the first weekday", () => {
    for (const weekStartsOn of [0, 1]) {
      const columns = periodColumns("month", local(9, 15, 12), weekStartsOn);
      expect(columns.map((c) => [new Date(c.start).getDate(), new Date(c.end).getDate()])).toEqual([
        [1, 2],
        [2, 9],
        [9, 16],
        [16, 23],
        [23, 30],
        [30, 1],
      ]);
      expect(columns[5]!.end).toBe(local(10, 1));
    }
  });

  it.each(clockChangeZones)("ends the week of the autumn change at the next local midnight in %s", async (zone) => {
    await inZone(zone, () => {
      const { long } = clockChangeDays(2024);
      if (long === undefined) return;
      // Make the long day the last day of its week.
      const weekStartsOn = (new Date(long).getDay() + 1) % 7;
      const columns = periodColumns("week", long + 3 * HOUR, weekStartsOn);
      const last = columns[6]!;
      expect(last.start).toBe(long);
      expect(last.end).toBe(nextDayStart(long));
      expect(last.end - last.start).toBeGreaterThan(DAY);
      for (let i = 1; i < 7; i++) expect(columns[i]!.start).toBe(columns[i - 1]!.end);
    });
  });
});

describe("timesheetRows", () => {
  const acme = project({ id: "p1", name: "ACME", keywords: ["acme"], rate: 80 });
  const beta = project({ id: "p2", name: "Beta", keywords: ["beta"], billable: false });
  const idle = project({ id: "p4", name: "Sem horas", keywords: ["nunca-usada"] });
  const old = project({ id: "p3", name: "Antigo", keywords: ["antigo"], archived: true });
  const columns = periodColumns("week", local(5, 8, 10), 1);

  const overnight = event({ id: "overnight", title: "ACME noite", start: local(5, 5, 23), end: local(5, 6, 1) });
  const acmeTue = event({ id: "acme-tue", title: "ACME", start: local(5, 7, 9), end: local(5, 7, 10) });
  const betaWed = event({ id: "beta-wed", title: "beta", start: local(5, 8, 9), end: local(5, 8, 11) });
  const free = event({ id: "free", title: "ACME livre", start: local(5, 9, 9), end: local(5, 9, 10), busy: false });
  const declined = event({ id: "declined", title: "ACME recusada", start: local(5, 9, 11), end: local(5, 9, 12), myStatus: "declined" });
  const allDay = event({ id: "allday", title: "ACME dia", start: local(5, 10), end: local(5, 11), allDay: true });
  const holiday = event({ id: "holiday", title: "ACME feriado", start: local(5, 10, 9), end: local(5, 10, 10), kind: "holiday" });
  const byHand = event({ id: "by-hand", title: "Revisão", start: local(5, 10, 14), end: local(5, 10, 15, 30) });
  const unassigned = event({ id: "none", title: "ACME mas não", start: local(5, 11, 10), end: local(5, 11, 10, 20) });
  const outside = event({ id: "outside", title: "ACME", start: local(5, 13, 9), end: local(5, 13, 10) });
  const visible: Event[] = [overnight, acmeTue, betaWed, free, declined, allDay, holiday, byHand, unassigned, outside];
  const config = settings({
    projects: [acme, beta, idle, old],
    eventProjects: { "ev:by-hand": "p3", "ev:none": "" },
  });

  it("counts hours inside the period per column, with rows for projects without hours and the unassigned row last", () => {
    const sheet = computeTimesheet(visible, config, columns, false);
    expect(sheet.rows.map((row) => row.key)).toEqual(["p1", "p2", "p3", "p4", ""]);
    const [rowAcme, rowBeta, rowOld, rowIdle, rowNone] = sheet.rows;
    // 23:00–01:00 across the start of the week counts its one hour inside it.
    expect(rowAcme!.cells).toEqual([1, 1, 0, 0, 0, 0, 0]);
    expect(rowAcme!.entries.map((e) => [e.event.id, e.hours])).toEqual([
      ["overnight", 1],
      ["acme-tue", 1],
    ]);
    expect(rowBeta!.total).toBe(2);
    // Archived, reached only by hand; an explicit "" goes unassigned despite the keyword.
    expect(rowOld!.project?.id).toBe("p3");
    expect(rowOld!.total).toBe(1.5);
    expect(rowIdle!.total).toBe(0);
    expect(rowIdle!.entries).toEqual([]);
    expect(rowNone!.project).toBeUndefined();
    expect(rowNone!.entries.map((e) => e.event.id)).toEqual(["none"]);
    expect(rowNone!.total).toBeCloseTo(1 / 3, 12);
    expect(sheet.columnTotals[0]).toBe(1);
    expect(sheet.total).toBeCloseTo(2 + 2 + 1.5 + 1 / 3, 12);
  });

  it("takes free events only with the switch; declined, all-day and holiday events never", () => {
    const ids = (includeFree: boolean) =>
      computeTimesheet(visible, config, columns, includeFree)
        .rows.flatMap((row) => row.entries)
        .map((entry) => entry.event.id);
    expect(ids(false)).not.toContain("free");
    expect(ids(true)).toContain("free");
    for (const id of ids(true)) expect(["declined", "allday", "holiday", "outside"]).not.toContain(id);
  });

  it("keeps the order of the projects for equal totals, and makes no unassigned row without events", () => {
    const tie = [
      event({ id: "b", title: "beta", start: local(5, 7, 9), end: local(5, 7, 10) }),
      event({ id: "a", title: "acme", start: local(5, 8, 9), end: local(5, 8, 10) }),
    ];
    const sheet = computeTimesheet(tie, settings({ projects: [acme, beta] }), columns, false);
    expect(sheet.rows.map((row) => row.key)).toEqual(["p1", "p2"]);
    const flipped = computeTimesheet(tie, settings({ projects: [beta, acme] }), columns, false);
    expect(flipped.rows.map((row) => row.key)).toEqual(["p2", "p1"]);
  });

  it("values only billable projects with a rate, and the footer sums them", () => {
    const sheet = computeTimesheet(visible, config, columns, false);
    expect(rowValue(sheet.rows[0]!)).toBe(160);
    expect(rowValue(sheet.rows[1]!)).toBeUndefined();
    expect(rowValue(sheet.rows[4]!)).toBeUndefined();
    expect(totalValue(sheet.rows)).toBe(160);
    expect(totalValue([])).toBe(0);
  });

  it("is cached on the identity of its inputs", () => {
    const first = timesheetRows(visible, config, columns, false);
    expect(timesheetRows(visible, { ...config }, columns, false)).toBe(first);
    expect(timesheetRows(visible, { ...config, eventProjects: {} }, columns, false)).not.toBe(first);
  });
});

describe("hoursText", () => {
  it.each([
    ["pt", 1 / 3, "0,33"],
    ["en", 1 / 3, "0.33"],
    ["pt", 1, "1,0"],
    ["en", 1.5, "1.5"],
    ["pt", 0.125, "0,13"],
    ["pt", 0, ""],
  ] as const)("%s %s → %j", (language, hours, text) => {
    setLanguage(language);
    expect(hoursText(hours)).toBe(text);
  });
});

describe("timesheetCsv", () => {
  it("writes the Portuguese header, quoted and defused text cells, CR LF and no final line break", () => {
    setLanguage("en");
    const work = source({ id: "g-1", name: "Trabalho", calendars: [{ id: "primary", name: "Principal", color: "#3A93C9", enabled: true }] });
    const client = project({ id: "p1", name: "Cliente; Lda", client: "=cmd", keywords: [] });
    const columns = periodColumns("week", local(5, 8, 10), 1);
    const events = [
      event({ id: "e1", sourceId: "g-1", calendarId: "primary", title: "+SUM(1;2)", start: local(5, 5, 23), end: local(5, 6, 1) }),
      event({ id: "e2", sourceId: "g-1", calendarId: "gone", title: 'Linha\rdois "x"', start: local(5, 7, 9), end: local(5, 7, 9, 20) }),
      event({ id: "e3", sourceId: "g-1", title: "Ponto\rsem aspas", start: local(5, 8, 14), end: local(5, 8, 15, 30) }),
      event({ id: "e4", sourceId: "nowhere", title: "", start: local(5, 9, 8), end: local(5, 9, 9) }),
    ];
    const config = settings({ projects: [client], eventProjects: { "ev:e1": "p1", "ev:e2": "p1", "ev:e3": "p1" } });
    const sheet = computeTimesheet(events, config, columns, false);
    const csv = timesheetCsv(sheet.rows, [work]);
    expect(csv.split("\r\n")).toEqual([
      "Data;Início;Fim;Horas;Projeto;Cliente;Faturável;Título;Calendário",
      `2024-05-05;23:00;01:00;1.0;"Cliente; Lda";'=cmd;Yes;"'+SUM(1;2)";Principal`,
      `2024-05-07;09:00;09:20;0.33;"Cliente; Lda";'=cmd;Yes;"Linha\rdois ""x""";Trabalho`,
      `2024-05-08;14:00;15:30;1.5;"Cliente; Lda";'=cmd;Yes;"Ponto\rsem aspas";Trabalho`,
      "2024-05-09;08:00;09:00;1.0;Unassigned;;No;;",
    ]);
    expect(csv.endsWith("\n")).toBe(false);
  });

  it("names the file after the period's first day", () => {
    expect(csvFileName(local(5, 6))).toBe("orvalis-horas-2024-05-06.csv");
  });
});
