import { CalendarPlus, ChevronLeft, ChevronRight, Copy, X } from "lucide-react";
import { useMemo, useState } from "react";
import { copyText } from "../bridge/links";
import { newEventDraft, openEditor } from "../calendar/actions";
import { isWorkingTime } from "../clocks/cards";
import { CityPicker } from "../clocks/CityPicker";
import { addDays, dateKey, DAY, HOUR, nextDayStart, parseDateKey, startOfDay } from "../i18n/dates";
import { formatDate, formatTime } from "../i18n/format";
import { translate } from "../i18n/translate";
import { contrastText } from "../model/colors";
import { useVisibleEvents } from "../model/useEvents";
import { isDarkTheme, patchSettings, pushToast } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { IconButton } from "../ui/IconButton";
import { skyColor } from "../zones/sky";
import { localZone, utcOffsetText, zoneOffset } from "../zones/zones";
import {
  busyBlocks,
  cellSkyHour,
  cellText,
  plannerColumns,
  plannerEntries,
  plannerRows,
  runsText,
  selectedTimesText,
  sharedColumns,
  sharedRuns,
  type PlannerRow,
} from "./planner";
import "./planner.css";

function Cell({ instant, row, dark, classes, onSelect, onHover }: { instant: number; row: PlannerRow; dark: boolean; classes: string; onSelect: () => void; onHover: () => void }) {
  const text = cellText(instant, row.tz);
  const background = skyColor(cellSkyHour(instant, row.tz), dark);
  return (
    <button
      type="button"
      className={`pl-cell ${classes}`}
      style={{ background, color: contrastText(background) }}
      title={`${formatTime(instant, row.tz)} ${row.label}`}
      onClick={onSelect}
      onMouseEnter={onHover}
    >
      {"hour" in text ? (
        <span className="num">{text.hour}</span>
      ) : (
        <span className="pl-day">
          <span>{text.weekday}</span>
          <span className="num">{text.day}</span>
        </span>
      )}
    </button>
  );
}

/** One day laid out in hourly cells for every chosen city. */
export function PlannerPage() {
  const settings = useClientStore((s) => s.settings);
  const now = useClientStore((s) => s.now);
  const events = useVisibleEvents();
  const [day, setDay] = useState(() => startOfDay(now));
  const [selected, setSelected] = useState<number | null>(null);
  const [hover, setHover] = useState<number | null>(null);
  const dark = isDarkTheme(settings.theme);

  const entries = plannerEntries(settings.planner.zones, settings.clocks);
  const rows = useMemo(() => plannerRows(entries, localZone, day), [entries.join("\n"), day]);
  const columns = useMemo(() => plannerColumns(day, localZone), [day]);
  const shared = sharedColumns(rows, columns, settings);
  const runs = sharedRuns(shared, columns, nextDayStart(day));
  const blocks = busyBlocks(events, day, settings);
  const today = startOfDay(now);

  const storeEntries = (zones: string[]) => patchSettings((s) => ({ planner: { ...s.planner, zones } }));
  const addCity = (place: { label: string; tz: string }) => {
    const entry = `${place.label}|${place.tz}`;
    if (!entries.includes(entry)) storeEntries([...entries, entry]);
  };
  const showDay = (next: number) => {
    setDay(startOfDay(next));
    setSelected(null);
  };
  const instant = selected === null ? null : columns[selected]!;

  return (
    <div className="page pl-page">
      <header className="pl-head">
        <div>
          <h1>{translate("pl.title")}</h1>
          <p className="muted">{translate("pl.subtitle")}</p>
        </div>
        <div className="pl-tools">
          <IconButton label={translate("view.prev")} onClick={() => showDay(addDays(day, -1))}>
            <ChevronLeft size={17} />
          </IconButton>
          <IconButton label={translate("view.next")} onClick={() => showDay(addDays(day, 1))}>
            <ChevronRight size={17} />
          </IconButton>
          <input
            type="date"
            className="pl-date"
            value={dateKey(day)}
            aria-label={translate("pl.title")}
            onChange={(e) => e.target.value && showDay(parseDateKey(e.target.value))}
          />
          <Button label={translate("view.today")} onClick={() => showDay(now)} />
          <div className="pl-add">
            <CityPicker placeholder={translate("pl.addZone")} onPick={addCity} />
          </div>
        </div>
      </header>

      <div className="pl-grid" onMouseLeave={() => setHover(null)}>
        {rows.map((row) => (
          <div key={row.key} className={row.local ? "pl-row is-local" : "pl-row"}>
            <div className="pl-label">
              <strong>{row.label}</strong>
              <span className="muted small">
                {utcOffsetText(zoneOffset(row.tz, day))}
                {row.local && <span className="pl-here">{translate("clock.here")}</span>}
              </span>
              {!row.local && (
                <IconButton className="sm pl-remove" label={translate("set.remove")} onClick={() => storeEntries(entries.filter((e) => e !== row.key))}>
                  <X size={13} />
                </IconButton>
              )}
            </div>
            <div className="pl-cells">
              {columns.map((at, n) => {
                const classes = [
                  isWorkingTime(at, row.tz, settings) && "is-work",
                  selected === n && "is-sel",
                  hover === n && "is-hover",
                  shared[n] && "is-shared",
                ]
                  .filter(Boolean)
                  .join(" ");
                return (
                  <Cell
                    key={n}
                    instant={at}
                    row={row}
                    dark={dark}
                    classes={classes}
                    onSelect={() => setSelected(selected === n ? null : n)}
                    onHover={() => setHover(n)}
                  />
                );
              })}
            </div>
          </div>
        ))}
        <div className="pl-row pl-busy-row">
          <div className="pl-label">
            <strong>{translate("pl.yourCal")}</strong>
            {blocks.length > 0 && <span className="muted small">{blocks.length}</span>}
          </div>
          <div className="pl-busy">
            {blocks.map(({ event, left, width }) => (
              <span
                key={event.id}
                className="pl-block"
                style={{ left: `${left * 100}%`, width: `${width * 100}%` }}
                title={`${formatTime(event.start)} ${event.title || translate("ev.untitled")}`}
              />
            ))}
          </div>
        </div>
        {day === today && now >= day && now < nextDayStart(day) && (
          <div className="pl-now-track">
            <span className="pl-now" style={{ left: `${((now - day) / DAY) * 100}%` }} />
          </div>
        )}
      </div>

      <p className={runs.length > 0 ? "pl-shared" : "pl-shared muted"}>
        {runs.length > 0 ? translate("pl.goodOverlap", { r: runsText(runs, localZone) }) : translate("pl.noOverlap")}
      </p>

      {instant !== null && (
        <section className="pl-selected">
          <h2>{translate("pl.selected")}</h2>
          <ul>
            {rows.map((row) => (
              <li key={row.key} className={isWorkingTime(instant, row.tz, settings) ? undefined : "off-hours"}>
                <strong className="num">{formatTime(instant, row.tz)}</strong>
                <span>{row.label}</span>
                <span className="muted">{formatDate(instant, { weekday: "long", day: "numeric", month: "long", timeZone: row.tz })}</span>
              </li>
            ))}
          </ul>
          <div className="pl-actions">
            <Button
              icon={<Copy size={14} />}
              label={translate("pl.copy")}
              onClick={() => copyText(selectedTimesText(rows, instant)).then(() => pushToast(translate("pl.copied")))}
            />
            <Button
              variant="primary"
              icon={<CalendarPlus size={14} />}
              label={translate("pl.create")}
              onClick={() => openEditor(newEventDraft(instant, instant + HOUR))}
            />
          </div>
        </section>
      )}
    </div>
  );
}
