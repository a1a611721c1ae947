import "./views.css";
import { useMemo } from "react";
import { addDays, dateKey, isoWeek, startOfDay, startOfWeek } from "../i18n/dates";
import { formatDate } from "../i18n/format";
import { currentLocale, translate } from "../i18n/translate";
import type { Event } from "../model/records";
import { setCursor, setView } from "../store/actions";
import type { ViewId } from "../store/settings";
import { useClientStore } from "../store/useClientStore";
import { heatLevel, yearFigures, type YearFigures } from "./year";

export interface YearViewProps {
  cursor: number;
  events: readonly Event[];
}

function show(day: number, view: ViewId): void {
  setCursor(day);
  setView(view);
}

function capitalise(text: string): string {
  return text.charAt(0).toLocaleUpperCase() + text.slice(1);
}

function dayTooltip(figures: YearFigures, index: number): string {
  const day = figures.days[index]!;
  const lines = [formatDate(day, { weekday: "long", day: "numeric", month: "long" })];
  const holiday = figures.holidays[index];
  if (holiday) lines.push(holiday);
  const count = figures.counts[index]!;
  if (count !== 0) {
    const hours = new Intl.NumberFormat(currentLocale(), { maximumFractionDigits: 1 }).format(figures.busyMinutes[index]! / 60);
    lines.push(translate("year.events", { n: count, h: hours }));
  }
  return lines.join("\n");
}

interface MonthBlockProps {
  year: number;
  month: number;
  figures: YearFigures;
  weekStartsOn: number;
  workDays: readonly number[];
  showWeekNumbers: boolean;
  today: number;
}

function MonthBlock({ year, month, figures, weekStartsOn, workDays, showWeekNumbers, today }: MonthBlockProps) {
  const first = new Date(year, month, 1).getTime();
  const offset = (new Date(first).getDay() - weekStartsOn + 7) % 7;
  const daysInMonth = new Date(year, month + 1, 0).getDate();
  const rows = Math.ceil((daysInMonth + offset) / 7);
  const gridStart = startOfWeek(first, weekStartsOn);
  // Index in the year's figures of the month's first day.
  const firstIndex = figures.days.indexOf(startOfDay(first));
  const heads = Array.from({ length: 7 }, (_, i) => formatDate(addDays(gridStart, i), { weekday: "narrow" }).toLocaleUpperCase());

  const cells = [];
  for (let row = 0; row < rows; row++) {
    if (showWeekNumbers) {
      cells.push(
        <span key={`w${row}`} className="yv-wk num">
          {isoWeek(addDays(gridStart, row * 7 + 3))}
        </span>,
      );
    }
    for (let col = 0; col < 7; col++) {
      const date = row * 7 + col - offset + 1;
      if (date < 1 || date > daysInMonth) {
        cells.push(<span key={`${row}-${col}`} className="yv-empty" />);
        continue;
      }
      const index = firstIndex + date - 1;
      const day = figures.days[index]!;
      const level = heatLevel(figures.busyMinutes[index]!);
      const classes = ["yv-day", `lvl-${level}`];
      if (figures.holidays[index]) classes.push("is-holiday");
      if (day === today) classes.push("is-today");
      if (!workDays.includes(new Date(day).getDay())) classes.push("is-off");
      cells.push(
        <button
          key={`${row}-${col}`}
          type="button"
          className={classes.join(" ")}
          data-date={dateKey(day)}
          title={dayTooltip(figures, index)}
          onClick={() => show(day, "day")}
        >
          {date}
        </button>,
      );
    }
  }

  return (
    <div className="yv-month">
      <button type="button" className="yv-title" onClick={() => show(first, "month")}>
        {capitalise(formatDate(first, { month: "long" }))}
      </button>
      <div className={showWeekNumbers ? "yv-grid with-weeks" : "yv-grid"}>
        {showWeekNumbers && <span className="yv-wk" />}
        {heads.map((head, i) => (
          <span key={i} className="yv-dow">
            {head}
          </span>
        ))}
        {cells}
      </div>
    </div>
  );
}

export function YearView({ cursor, events }: YearViewProps) {
  const settings = useClientStore((s) => s.settings);
  const now = useClientStore((s) => s.now);
  const year = new Date(cursor).getFullYear();
  const sources = settings.sources;
  const figures = useMemo(() => yearFigures(events, year, { sources }), [events, year, sources]);
  const today = startOfDay(now);
  return (
    <div className="year-view">
      <div className="yv-months">
        {Array.from({ length: 12 }, (_, month) => (
          <MonthBlock
            key={month}
            year={year}
            month={month}
            figures={figures}
            weekStartsOn={settings.weekStartsOn}
            workDays={settings.workDays}
            showWeekNumbers={settings.showWeekNumbers}
            today={today}
          />
        ))}
      </div>
      <div className="yv-legend">
        <span>{translate("year.less")}</span>
        {[0, 1, 2, 3, 4].map((level) => (
          <span key={level} className={`yv-swatch lvl-${level}`} />
        ))}
        <span>{translate("year.more")}</span>
        <span className="yv-swatch is-holiday" />
        <span>{translate("ev.holiday")}</span>
      </div>
    </div>
  );
}
