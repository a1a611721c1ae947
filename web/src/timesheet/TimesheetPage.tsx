import { ChevronDown, ChevronLeft, ChevronRight, Download } from "lucide-react";
import { Fragment, useMemo, useState } from "react";
import { hostCommands } from "../bridge/commands";
import { eventActions } from "../events/eventActions";
import { addDays, addMonths, isoWeek } from "../i18n/dates";
import { dateRangeText, formatDate, formatTimeRange, monthShort, weekdayShort } from "../i18n/format";
import { translate } from "../i18n/translate";
import { eventProject } from "../model/projects";
import type { Event, Project } from "../model/records";
import { useVisibleEvents } from "../model/useEvents";
import { runExport } from "../settings/exportNotice";
import { clientStore } from "../store/clientStore";
import { setPage } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { colorStyle } from "../ui/cssVars";
import { IconButton } from "../ui/IconButton";
import { Segmented } from "../ui/Segmented";
import { Toggle } from "../ui/Toggle";
import {
  byStart,
  csvFileName,
  hoursText,
  moneyText,
  periodColumns,
  periodOf,
  rowValue,
  timesheetCsv,
  timesheetRows,
  totalValue,
  type PeriodColumn,
  type TimesheetMode,
  type TimesheetRow,
} from "./timesheet";
import "./timesheet.css";

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function periodName(mode: TimesheetMode, columns: readonly PeriodColumn[]): string {
  const { start } = periodOf(columns);
  if (mode === "month") return capitalised(formatDate(start, { month: "long", year: "numeric" }));
  const lastDay = columns[columns.length - 1]!.start;
  return capitalised(`${translate("ts.week")} ${isoWeek(addDays(start, 3))}: ${dateRangeText(start, lastDay)}`);
}

function columnHead(mode: TimesheetMode, column: PeriodColumn): string {
  if (mode === "month") return translate("view.weekShort", { n: isoWeek(column.start) });
  return `${weekdayShort(column.start)} ${new Date(column.start).getDate()}`;
}

function openProjects(): void {
  clientStore.setState({ settingsTab: "projects" });
  setPage("settings");
}

function ProjectSelect({ event, projects }: { event: Event; projects: readonly Project[] }) {
  const settings = useClientStore((s) => s.settings);
  const current = eventProject(event, settings);
  const offered = projects.filter((project) => !project.archived);
  // An archived project reached by hand stays shown as the current choice.
  if (current?.archived) offered.push(current);
  return (
    <select
      className="ts-select"
      aria-label={translate("ts.project")}
      value={current?.id ?? ""}
      onClick={(e) => e.stopPropagation()}
      onChange={(e) => eventActions.setEventProject(event, e.target.value, false)}
    >
      <option value="">{translate("ev.noProject")}</option>
      {offered.map((project) => (
        <option key={project.id} value={project.id}>
          {project.name}
        </option>
      ))}
    </select>
  );
}

function RowEvents({ row, width, projects }: { row: TimesheetRow; width: number; projects: readonly Project[] }) {
  const entries = row.entries.slice().sort(byStart);
  return (
    <tr className="ts-events">
      <td colSpan={width + 3}>
        <ul>
          {entries.map(({ event, hours }) => (
            <li key={event.id} className="ts-event">
              <span className="ts-when num">
                {weekdayShort(event.start)} {new Date(event.start).getDate()} {monthShort(event.start)} {formatTimeRange(event.start, event.end)}
              </span>
              <span className="ts-event-title">{event.title || translate("ev.untitled")}</span>
              <span className="ts-hours num">{hoursText(hours)}</span>
              <ProjectSelect event={event} projects={projects} />
            </li>
          ))}
        </ul>
      </td>
    </tr>
  );
}

/** Meeting hours per project for a week or a month, with the CSV export. */
export function TimesheetPage() {
  const visible = useVisibleEvents();
  const settings = useClientStore((s) => s.settings);
  const [mode, setMode] = useState<TimesheetMode>("week");
  const [ref, setRef] = useState(() => Date.now());
  const [includeFree, setIncludeFree] = useState(false);
  const [openKey, setOpenKey] = useState<string | null>(null);

  const columns = useMemo(() => periodColumns(mode, ref, settings.weekStartsOn), [mode, ref, settings.weekStartsOn]);
  const sheet = timesheetRows(visible, settings, columns, includeFree);
  const step = (n: number) => setRef((value) => (mode === "week" ? addDays(value, 7 * n) : addMonths(value, n)));
  const exportCsv = () =>
    runExport(() => hostCommands.exportFile(csvFileName(periodOf(columns).start), timesheetCsv(sheet.rows, settings.sources)));

  return (
    <div className="page ts-page">
      <header className="ts-head">
        <div>
          <h1>{translate("ts.title")}</h1>
          <p className="muted">{translate("ts.subtitle")}</p>
        </div>
        <div className="ts-controls">
          <Segmented<TimesheetMode>
            value={mode}
            options={[
              { value: "week", label: translate("ts.week") },
              { value: "month", label: translate("ts.month") },
            ]}
            onChange={setMode}
          />
          <IconButton label={translate("view.prev")} onClick={() => step(-1)}>
            <ChevronLeft size={17} />
          </IconButton>
          <IconButton label={translate("view.next")} onClick={() => step(1)}>
            <ChevronRight size={17} />
          </IconButton>
          <h2 className="ts-period">{periodName(mode, columns)}</h2>
          <span className="spacer" />
          <Button icon={<Download size={15} />} label={translate("ts.export")} onClick={exportCsv} />
        </div>
      </header>

      {settings.projects.length === 0 && (
        <div className="ts-onboarding">
          <span>{translate("ts.noProjects")}</span>
          <Button variant="primary" size="sm" label={translate("ts.createProject")} onClick={openProjects} />
        </div>
      )}

      <table className="ts-table">
        <thead>
          <tr>
            <th className="ts-name">{translate("ts.project")}</th>
            {columns.map((column) => (
              <th key={column.start} className="num">
                {columnHead(mode, column)}
              </th>
            ))}
            <th className="num">{translate("ts.total")}</th>
            <th className="num">{translate("ts.value")}</th>
          </tr>
        </thead>
        <tbody>
          {sheet.rows.map((row) => {
            const open = openKey === row.key;
            const value = rowValue(row);
            return (
              <Fragment key={row.key}>
                <tr
                  className={open ? "ts-row is-open" : "ts-row"}
                  aria-expanded={open}
                  onClick={() => setOpenKey(open ? null : row.key)}
                >
                  <td className="ts-name">
                    <div className="ts-name-in">
                      {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
                      <span className="dot" style={colorStyle(row.project?.color ?? "var(--muted)")} />
                      <span className="ts-project">{row.project ? row.project.name : translate("ts.unassigned")}</span>
                      {row.project?.client && <small className="muted"> {row.project.client}</small>}
                      <small className="muted ts-count">{translate("ts.events", { n: row.entries.length })}</small>
                    </div>
                  </td>
                  {row.cells.map((hours, i) => (
                    <td key={columns[i]!.start} className="num">
                      {hoursText(hours)}
                    </td>
                  ))}
                  <td className="num ts-total">{hoursText(row.total)}</td>
                  <td className="num">{value === undefined ? "" : moneyText(value)}</td>
                </tr>
                {open && <RowEvents row={row} width={columns.length} projects={settings.projects} />}
              </Fragment>
            );
          })}
        </tbody>
        <tfoot>
          <tr>
            <td className="ts-name">{translate("ts.total")}</td>
            {sheet.columnTotals.map((hours, i) => (
              <td key={columns[i]!.start} className="num">
                {hoursText(hours)}
              </td>
            ))}
            <td className="num ts-total">{hoursText(sheet.total)}</td>
            <td className="num">{moneyText(totalValue(sheet.rows))}</td>
          </tr>
        </tfoot>
      </table>

      <Toggle checked={includeFree} onChange={setIncludeFree} label={translate("ts.includeFree")} />
    </div>
  );
}
