import { ClipboardList, ExternalLink, Mail, Target, TriangleAlert, Video } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import { detectMeetingLink } from "../model/meetingLinks";
import { openLink } from "../bridge/links";
import { eventActions } from "../events/eventActions";
import { startOfDay } from "../i18n/dates";
import { formatDate, formatTime, formatTimeRange, relativeDayText, durationText, weekdayShort } from "../i18n/format";
import { translate } from "../i18n/translate";
import { calendarOf, eventColor } from "../model/events";
import type { Event } from "../model/records";
import { useVisibleEvents } from "../model/useEvents";
import { pushToast, selectEvent, setCursor, setPage } from "../store/actions";
import { clientStore } from "../store/clientStore";
import { useClientStore } from "../store/useClientStore";
import { pageEntries } from "../shell/pages";
import { IconButton } from "../ui/IconButton";
import { WeatherIcon } from "../ui/WeatherIcon";
import { weatherText } from "../adapters/weather";
import { dayRows, hourlyStrip, nextMeeting, todayFigures, todaySummary, unreadEntries } from "./panel";
import "./panel.css";

function Section({ title, subtitle, tools, children }: { title: string; subtitle?: string; tools?: ReactNode; children: ReactNode }) {
  return (
    <section className="rp-section">
      <div className="rp-head">
        <div className="rp-titles">
          <h2 className="rp-title">{title}</h2>
          {subtitle && <span className="rp-sub muted">{subtitle}</span>}
        </div>
        {tools && <div className="rp-tools">{tools}</div>}
      </div>
      {children}
    </section>
  );
}

function open(url: string | undefined): void {
  openLink(url).catch((failure: unknown) => pushToast(failure instanceof Error ? failure.message : String(failure), "error"));
}

/** Shows the calendar on the event's day with the event selected. */
function showEvent(event: Event, page = true): void {
  if (page) setPage("calendar");
  setCursor(event.start);
  selectEvent(event.id);
}

function NextMeetingSection({ events, now }: { events: readonly Event[]; now: number }) {
  const settings = useClientStore((s) => s.settings);
  const shown = nextMeeting(events, now, settings);
  if (!shown) {
    return (
      <Section title={translate("panel.next")}>
        <p className="muted rp-text">{translate("panel.noMore")}</p>
      </Section>
    );
  }
  const { event, running } = shown;
  const color = eventColor(event, settings);
  const range = formatTimeRange(event.start, event.end);
  const provider = event.meetingProvider || detectMeetingLink(event.meetingUrl)?.provider;
  return (
    <Section title={translate(running ? "panel.now" : "panel.next")}>
      <div className={running ? "rp-next is-running" : "rp-next"} style={{ "--c": color } as React.CSSProperties}>
        {shown.laterDay && <p className="muted small">{translate("panel.noMore")}</p>}
        <button type="button" className="rp-next-title" onClick={() => showEvent(event)}>
          {event.title || translate("ev.untitled")}
        </button>
        <div className="rp-next-time">{shown.laterDay ? `${relativeDayText(event.start, now)}, ${range}` : range}</div>
        <div className="muted small">{calendarOf(event, settings.sources)?.name}</div>
        <div className="rp-countdown num">
          {translate(running ? "panel.endsIn" : "panel.startsIn", { d: durationText(shown.minutesLeft) })}
        </div>
        {event.meetingUrl && (
          <button type="button" className="btn btn-join rp-join" onClick={() => open(event.meetingUrl)}>
            <Video size={16} />
            <span>{provider ? translate("panel.joinWith", { p: provider }) : translate("panel.join")}</span>
            <span className="kbd">Ctrl J</span>
          </button>
        )}
        {shown.after && (
          <button type="button" className="rp-after muted" onClick={() => showEvent(shown.after!, false)}>
            {formatTime(shown.after.start)} {shown.after.title || translate("ev.untitled")}
          </button>
        )}
      </div>
    </Section>
  );
}

function TodaySection({ events, now }: { events: readonly Event[]; now: number }) {
  const settings = useClientStore((s) => s.settings);
  const today = useMemo(() => todayFigures(events, now, settings), [events, now, settings]);
  const tools = (
    <>
      {today.workDay && today.freeMinutes >= 30 && (
        <IconButton className="sm" label={translate("cmd.focus")} onClick={() => eventActions.findFocusTime(90)}>
          <Target size={14} />
        </IconButton>
      )}
      <IconButton
        className="sm"
        label={translate("cmd.copyAgenda")}
        onClick={() => eventActions.copyAgenda(startOfDay(clientStore.getState().now)).catch(() => undefined)}
      >
        <ClipboardList size={14} />
      </IconButton>
    </>
  );
  return (
    <Section title={translate("panel.today")} subtitle={formatDate(now, { weekday: "long", day: "numeric", month: "long" })} tools={tools}>
      <p className="rp-text rp-stats">{todaySummary(today)}</p>
      {today.overlaps > 0 && (
        <p className="rp-warn">
          <TriangleAlert size={13} />
          {today.overlaps === 1 ? translate("panel.conflict1") : translate("panel.conflicts", { n: today.overlaps })}
        </p>
      )}
      {today.rest.length === 0 ? (
        <p className="muted rp-text">{translate("panel.nothingToday")}</p>
      ) : (
        <ul className="rp-list">
          {today.rest.slice(0, 8).map((event) => {
            const started = !event.allDay && event.start <= now;
            return (
              <li key={event.id}>
                <button type="button" className="rp-row" onClick={() => showEvent(event)}>
                  <span className="rp-bar" style={{ background: eventColor(event, settings) }} />
                  <span className={started ? "rp-time num is-started" : "rp-time num"}>
                    {event.allDay ? translate("view.allDay") : formatTime(event.start)}
                  </span>
                  <span className={today.conflicts.has(event.id) ? "rp-row-title is-conflict" : "rp-row-title"}>
                    {event.title || translate("ev.untitled")}
                  </span>
                  {event.meetingUrl && <Video size={13} className="muted" />}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </Section>
  );
}

const canChooseLocation = pageEntries.some((entry) => entry.id === "settings");

function WeatherSection({ now }: { now: number }) {
  const place = useClientStore((s) => s.settings.weather);
  const weather = useClientStore((s) => s.weather);
  if (!place) {
    return (
      <Section title={translate("panel.weather")}>
        <p className="muted rp-text">{translate("panel.weatherSetup")}</p>
        {canChooseLocation && (
          <button
            type="button"
            className="link-btn small"
            onClick={() => clientStore.setState({ page: "settings", settingsTab: "clocks" })}
          >
            {translate("panel.weatherChoose")}
          </button>
        )}
      </Section>
    );
  }
  if (!weather) {
    return (
      <Section title={translate("panel.weather")}>
        <p className="muted rp-text">{translate("g.loading")}</p>
      </Section>
    );
  }
  const { current } = weather;
  const rows = dayRows(weather.daily, now, weekdayShort);
  return (
    <Section title={translate("panel.weather")} subtitle={weather.place}>
      <div className="wx-now">
        <WeatherIcon code={current.code} isDay={current.isDay} size={34} />
        <span className="wx-temp num">{Math.round(current.temp)}°</span>
        <div className="wx-now-text">
          <span>{weatherText(current.code, current.isDay)}</span>
          <span className="muted small">{translate("panel.feels", { t: `${Math.round(current.feels)}°` })}</span>
        </div>
      </div>
      <p className="muted small wx-line">
        {translate("panel.wind", { v: Math.round(current.wind) })} · {translate("panel.humidity", { v: Math.round(current.humidity) })}
      </p>
      <div className="wx-hours">
        {hourlyStrip(weather.hourly, now).map((hour) => (
          <div key={hour.time} className="wx-hour">
            <span className="muted num">{formatTime(hour.time).slice(0, 2)}</span>
            <WeatherIcon code={hour.code} isDay={hour.isDay} size={14} />
            <span className="num">{Math.round(hour.temp)}°</span>
          </div>
        ))}
      </div>
      <div className="wx-days">
        {rows.map((row, i) => {
          const day = weather.daily[i]!;
          return (
            <div key={row.date} className="wx-day">
              <span className="wx-day-name">{row.label}</span>
              <WeatherIcon code={day.code} size={15} />
              <span className="wx-precip num">{day.precip >= 20 ? `${Math.round(day.precip)}%` : ""}</span>
              <span className="num muted wx-min">{Math.round(day.min)}°</span>
              <span className="wx-range">
                <span className="wx-range-fill" style={{ left: `${row.left * 100}%`, width: `${row.width * 100}%` }} />
              </span>
              <span className="num wx-max">{Math.round(day.max)}°</span>
            </div>
          );
        })}
      </div>
    </Section>
  );
}

function MailSection() {
  const settings = useClientStore((s) => s.settings);
  const unread = useClientStore((s) => s.unread);
  const entries = unreadEntries(settings, unread);
  return (
    <Section title={translate("panel.mail")}>
      {entries.length === 0 ? (
        <p className="muted small rp-text">{translate("panel.mailNone")}</p>
      ) : (
        <ul className="rp-list">
          {entries.map((entry) => (
            <li key={entry.id} className="rp-mail">
              <Mail size={14} className="muted" />
              <span className="rp-mail-label" title={entry.label}>
                {entry.label}
              </span>
              <span className={entry.count ? "num rp-count is-some" : "num rp-count"}>{entry.count ?? "–"}</span>
              {entry.link && (
                <IconButton className="sm" label={translate("panel.open")} onClick={() => open(entry.link)}>
                  <ExternalLink size={13} />
                </IconButton>
              )}
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}

/** The side panel: next meeting, today, weather and unread mail. */
export function RightPanel() {
  const events = useVisibleEvents();
  const now = useClientStore((s) => s.now);
  return (
    <aside className="rpanel">
      <NextMeetingSection events={events} now={now} />
      <TodaySection events={events} now={now} />
      <WeatherSection now={now} />
      <MailSection />
    </aside>
  );
}
