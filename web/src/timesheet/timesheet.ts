// Meeting hours per project over a week or a month, and their CSV export.
// Every boundary is a local calendar day: a week that holds a change of summer
// time has a day of 23 or 25 hours.
import { dateKey, dayStartAfter, HOUR, startOfMonth, startOfWeek, addMonths } from "../i18n/dates";
import { formatTime } from "../i18n/format";
import { currentLocale, translate } from "../i18n/translate";
import { calendarOf } from "../model/events";
import { memoByIdentity } from "../model/memo";
import { eventProject } from "../model/projects";
import type { Event, Project, Source } from "../model/records";
import { csvField } from "../model/text";
import type { Settings } from "../store/settings";

export type TimesheetMode = "week" | "month";

/** One column of the table: [start, end) in epoch ms. */
export interface PeriodColumn {
  start: number;
  end: number;
}

export interface TimesheetEntry {
  event: Event;
  /** The event's hours inside the period. */
  hours: number;
}

export interface TimesheetRow {
  /** The project's id, or "" for the unassigned row. */
  key: string;
  project: Project | undefined;
  cells: number[];
  total: number;
  entries: TimesheetEntry[];
}

export interface Timesheet {
  rows: TimesheetRow[];
  columnTotals: number[];
  total: number;
}

export type TimesheetSettings = Pick<Settings, "projects" | "eventProjects">;

/** The columns of the period holding `ref`: 7 local days, or Monday-based weeks clipped to the month. */
export function periodColumns(mode: TimesheetMode, ref: number, weekStartsOn: number): PeriodColumn[] {
  if (mode === "week") {
    const first = startOfWeek(ref, weekStartsOn);
    return Array.from({ length: 7 }, (_, i) => ({ start: dayStartAfter(first, i), end: dayStartAfter(first, i + 1) }));
  }
  const monthStart = startOfMonth(ref);
  const monthEnd = addMonths(monthStart, 1);
  const columns: PeriodColumn[] = [];
  for (let monday = startOfWeek(monthStart, 1); monday < monthEnd; ) {
    const next = dayStartAfter(monday, 7);
    columns.push({ start: Math.max(monday, monthStart), end: Math.min(next, monthEnd) });
    monday = next;
  }
  return columns;
}

/** The period the columns cover. */
export function periodOf(columns: readonly PeriodColumn[]): PeriodColumn {
  return { start: columns[0]!.start, end: columns[columns.length - 1]!.end };
}

function counts(event: Event, includeFree: boolean): boolean {
  if (event.allDay || event.kind === "holiday" || event.myStatus === "declined") return false;
  return includeFree || event.busy !== false;
}

function emptyRow(key: string, project: Project | undefined, width: number): TimesheetRow {
  return { key, project, cells: new Array<number>(width).fill(0), total: 0, entries: [] };
}

/** The table without memoisation; `timesheetRows` is the cached form. */
export function computeTimesheet(
  visible: readonly Event[],
  settings: TimesheetSettings,
  columns: readonly PeriodColumn[],
  includeFree: boolean,
): Timesheet {
  const width = columns.length;
  const { start: periodStart, end: periodEnd } = periodOf(columns);
  const byKey = new Map<string, TimesheetRow>();
  const order: TimesheetRow[] = [];
  for (const project of settings.projects) {
    if (project.archived || byKey.has(project.id)) continue;
    const row = emptyRow(project.id, project, width);
    byKey.set(project.id, row);
    order.push(row);
  }
  let unassigned: TimesheetRow | undefined;

  for (const event of visible) {
    if (event.end <= periodStart || event.start >= periodEnd || !counts(event, includeFree)) continue;
    const project = eventProject(event, settings);
    let row: TimesheetRow | undefined;
    if (project) {
      row = byKey.get(project.id);
      if (!row) {
        // An archived project reached by an explicit assignment.
        row = emptyRow(project.id, project, width);
        byKey.set(project.id, row);
        order.push(row);
      }
    } else {
      row = unassigned ??= emptyRow("", undefined, width);
    }
    let hours = 0;
    for (let i = 0; i < width; i++) {
      const column = columns[i]!;
      const overlap = Math.min(event.end, column.end) - Math.max(event.start, column.start);
      if (overlap <= 0) continue;
      const inColumn = overlap / HOUR;
      row.cells[i]! += inColumn;
      hours += inColumn;
    }
    row.total += hours;
    row.entries.push({ event, hours });
  }

  // Stable sort: equal totals keep the order in which the rows were made.
  const rows = order.slice().sort((a, b) => b.total - a.total);
  if (unassigned) rows.push(unassigned);
  const columnTotals = new Array<number>(width).fill(0);
  for (const row of rows) row.cells.forEach((hours, i) => (columnTotals[i]! += hours));
  const total = columnTotals.reduce((sum, hours) => sum + hours, 0);
  return { rows, columnTotals, total };
}

const cachedTimesheet = memoByIdentity(
  (
    visible: readonly Event[],
    projects: Settings["projects"],
    eventProjects: Settings["eventProjects"],
    columns: readonly PeriodColumn[],
    includeFree: boolean,
  ): Timesheet => computeTimesheet(visible, { projects, eventProjects }, columns, includeFree),
);

/**
 * The rows of the table, cached while the events, the projects, the
 * assignments and the columns are the same objects: a tick of the page's clock
 * rebuilds nothing.
 */
export function timesheetRows(
  visible: readonly Event[],
  settings: TimesheetSettings,
  columns: readonly PeriodColumn[],
  includeFree: boolean,
): Timesheet {
  return cachedTimesheet(visible, settings.projects, settings.eventProjects, columns, includeFree);
}

const numberFormats = new Map<string, Intl.NumberFormat>();

function numberFormat(kind: "hours" | "money"): Intl.NumberFormat {
  const locale = currentLocale();
  const key = `${kind}|${locale}`;
  let format = numberFormats.get(key);
  if (!format) {
    format =
      kind === "hours"
        ? new Intl.NumberFormat(locale, { minimumFractionDigits: 1, maximumFractionDigits: 2, roundingMode: "halfExpand" })
        : new Intl.NumberFormat(locale, { style: "currency", currency: "EUR" });
    numberFormats.set(key, format);
  }
  return format;
}

/** Decimal hours with one or two decimals in the current locale; zero is shown empty. */
export function hoursText(hours: number): string {
  return hours === 0 ? "" : numberFormat("hours").format(hours);
}

export function moneyText(value: number): string {
  return numberFormat("money").format(value);
}

/** The row's value: its hours times the rate of a billable project that has one. */
export function rowValue(row: TimesheetRow): number | undefined {
  const project = row.project;
  if (!project?.billable || typeof project.rate !== "number" || !Number.isFinite(project.rate)) return undefined;
  return row.total * project.rate;
}

/** The footer's value: the sum of the row values, zero included. */
export function totalValue(rows: readonly TimesheetRow[]): number {
  return rows.reduce((sum, row) => sum + (rowValue(row) ?? 0), 0);
}

export function byStart(a: TimesheetEntry, b: TimesheetEntry): number {
  return a.event.start - b.event.start || b.event.end - a.event.end;
}

export const csvHeader = "Data;Início;Fim;Horas;Projeto;Cliente;Faturável;Título;Calendário";

/**
 * A text cell of the export. A spreadsheet evaluates a cell that begins with
 * one of these characters as a formula even inside quotes, so it gets a leading
 * apostrophe. A carriage return is quoted as well: unquoted it splits the row.
 */
function textCell(value: string | undefined): string {
  let text = value ?? "";
  if (/^[=+\-@\t\r]/.test(text)) text = `'${text}`;
  const field = csvField(text);
  return field === text && text.includes("\r") ? `"${text}"` : field;
}

/** The CSV text of the table's events, row by row, each row's events by start. */
export function timesheetCsv(rows: readonly TimesheetRow[], sources: readonly Source[]): string {
  const lines = [csvHeader];
  for (const row of rows) {
    const project = row.project;
    for (const { event, hours } of row.entries.slice().sort(byStart)) {
      lines.push(
        [
          csvField(dateKey(event.start)),
          csvField(formatTime(event.start)),
          csvField(formatTime(event.end)),
          csvField(hoursText(hours)),
          textCell(project ? project.name : translate("ts.unassigned")),
          textCell(project?.client),
          csvField(translate(project?.billable ? "g.yes" : "g.no")),
          textCell(event.title),
          textCell(calendarOf(event, sources)?.name),
        ].join(";"),
      );
    }
  }
  return lines.join("\r\n");
}

export function csvFileName(periodStart: number): string {
  return `orvalis-horas-${dateKey(periodStart)}.csv`;
}
