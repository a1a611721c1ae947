import "./views.css";
import { MapPin, Video } from "lucide-react";
import { useMemo } from "react";
import { openLink } from "../bridge/links";
import { startOfDay } from "../i18n/dates";
import { formatDate, formatTimeRange, relativeDayText } from "../i18n/format";
import { translate } from "../i18n/translate";
import { calendarOf, eventColor } from "../model/events";
import type { Event } from "../model/records";
import { pushToast, selectEvent } from "../store/actions";
import type { Settings } from "../store/settings";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { colorStyle } from "../ui/cssVars";
import { agendaDays, agendaLength } from "./agenda";
import { locationLine } from "./blocks";

export interface AgendaViewProps {
  cursor: number;
  events: readonly Event[];
}

function capitalise(text: string): string {
  return text.charAt(0).toLocaleUpperCase() + text.slice(1);
}

function join(url: string): void {
  openLink(url).catch((failure) => pushToast(failure instanceof Error ? failure.message : String(failure), "error"));
}

function AgendaRow({ event, settings, now, selected }: { event: Event; settings: Settings; now: number; selected: boolean }) {
  const classes = ["agenda-row"];
  if (event.end < now) classes.push("is-past");
  if (event.myStatus === "declined") classes.push("is-declined");
  if (selected) classes.push("is-selected");
  const location = locationLine(event);
  const running = event.start <= now && event.end > now;
  return (
    <div
      role="button"
      tabIndex={0}
      className={classes.join(" ")}
      data-event-id={event.id}
      style={colorStyle(eventColor(event, settings))}
      onClick={() => selectEvent(event.id)}
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          selectEvent(event.id);
        }
      }}
    >
      <div className="agenda-time">{event.allDay ? translate("view.allDay") : formatTimeRange(event.start, event.end)}</div>
      <div className="agenda-bar" />
      <div className="agenda-main">
        <div className="agenda-title">{event.title || translate("ev.untitled")}</div>
        <div className="agenda-sub">
          <span>{calendarOf(event, settings.sources)?.name}</span>
          {location && (
            <span className="agenda-loc">
              <MapPin size={12} aria-hidden="true" />
              {location}
            </span>
          )}
        </div>
      </div>
      {event.meetingUrl && event.end > now && (
        <Button
          size="sm"
          variant={running ? "join" : "ghost"}
          icon={<Video size={14} />}
          label={translate("panel.join")}
          onClick={(e) => {
            e.stopPropagation();
            join(event.meetingUrl!);
          }}
        />
      )}
    </div>
  );
}

export function AgendaView({ cursor, events }: AgendaViewProps) {
  const settings = useClientStore((s) => s.settings);
  const now = useClientStore((s) => s.now);
  const selectedId = useClientStore((s) => s.selectedId);
  const days = useMemo(() => agendaDays(events, cursor), [events, cursor]);
  const today = startOfDay(now);

  if (days.length === 0) {
    return (
      <div className="agenda">
        <div className="agenda-empty muted">{translate("view.noEvents")}</div>
      </div>
    );
  }
  return (
    <div className="agenda">
      {days.map(({ day, events: list }) => (
        <section key={day} className={day === today ? "agenda-day is-today" : "agenda-day"}>
          <header className="agenda-day-head">
            <span className="agenda-dnum num">{new Date(day).getDate()}</span>
            <span className="agenda-dtext">
              <span className="agenda-rel">{capitalise(relativeDayText(day, now))}</span>
              <span className="agenda-long muted">
                {`${formatDate(day, { weekday: "long" })}, ${formatDate(day, { month: "long", year: "numeric" })}`}
              </span>
            </span>
          </header>
          <div className="agenda-rows">
            {list.map((event) => (
              <AgendaRow key={event.id} event={event} settings={settings} now={now} selected={event.id === selectedId} />
            ))}
          </div>
        </section>
      ))}
      <div className="agenda-end muted">{translate("view.agendaEnd", { n: agendaLength })}</div>
    </div>
  );
}
