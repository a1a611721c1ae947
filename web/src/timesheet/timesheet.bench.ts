// The table of a month of 20,000 events over 12 projects with keywords, beside
// a bare loop that only finds each event's project.
import { bench, describe } from "vitest";
import { addDays, HOUR, MINUTE, startOfMonth } from "../i18n/dates";
import { eventProject } from "../model/projects";
import type { Event, Project } from "../model/records";
import { defaultSettings } from "../store/settings";
import { computeTimesheet, periodColumns, timesheetRows } from "./timesheet";

const eventCount = 20_000;
const monthStart = startOfMonth(new Date(2024, 4, 15).getTime());

// A fixed pseudo-random sequence, so every run measures the same data.
let seed = 7;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);

const projects: Project[] = Array.from({ length: 12 }, (_, i) => ({
  id: `p${i}`,
  name: `Cliente ${i}`,
  color: "#4F6BED",
  keywords: [`cliente${i}`, `@dominio${i}.pt`, `projeto ${i}`],
  calendars: [],
  billable: true,
  rate: 50,
}));

const visible: Event[] = Array.from({ length: eventCount }, (_, i) => {
  const start = addDays(monthStart, Math.floor(random() * 31)) + Math.floor(random() * 20) * 30 * MINUTE;
  const client = Math.floor(random() * 14);
  return {
    id: `g-1:a:${i}`,
    uid: `u${i}`,
    sourceId: "g-1",
    calendarId: "a",
    title: `Reunião semanal ${client < 12 ? `Cliente${client}` : "interna"} ${i}`,
    location: "Sala 2",
    description: "Agenda: pontos em aberto, decisões, próximos passos.",
    attendees: [{ email: `ana@dominio${client}.pt` }, { email: "eu@exemplo.pt" }],
    start,
    end: start + HOUR,
    allDay: false,
    busy: i % 10 !== 0,
  };
}).sort((a, b) => a.start - b.start);

const settings = { ...defaultSettings, projects, eventProjects: {} };
const columns = periodColumns("month", monthStart, 1);

describe("timesheetRows, a month of 20,000 events over 12 projects", () => {
  bench("bare eventProject loop", () => {
    let found = 0;
    for (const event of visible) if (eventProject(event, settings)) found++;
    if (found < 0) throw new Error("unreachable");
  });

  bench("computeTimesheet", () => {
    computeTimesheet(visible, settings, columns, true);
  });

  timesheetRows(visible, settings, columns, true);
  bench("memoised second call", () => {
    timesheetRows(visible, settings, columns, true);
  });
});
