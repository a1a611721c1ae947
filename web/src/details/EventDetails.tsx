import {
  AlignLeft,
  CalendarDays,
  Copy,
  Ellipsis,
  ExternalLink,
  Folder,
  Globe,
  MapPin,
  NotebookPen,
  Pencil,
  Repeat,
  Trash2,
  TriangleAlert,
  User,
  Users,
  Video,
  X,
} from "lucide-react";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { exportEventIcs } from "../adapters/icsFiles";
import { hostCommands } from "../bridge/commands";
import { copyText, openLink } from "../bridge/links";
import { openEditor } from "../calendar/actions";
import { clockList } from "../clocks/clockList";
import { isLocalEvent, sourceById } from "../events/drafts";
import { eventActions, mailtoLink, minutesMarkdown, recurrenceText } from "../events/eventActions";
import { durationText, formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import { calendarOf, eventColor } from "../model/events";
import { noteMetaFor } from "../model/noteMeta";
import { eventProject } from "../model/projects";
import type { Event } from "../model/records";
import { useVisibleEvents } from "../model/useEvents";
import { flushHooks, pushToast, saveNote, selectEvent } from "../store/actions";
import { clientStore } from "../store/clientStore";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { colorStyle } from "../ui/cssVars";
import { IconButton } from "../ui/IconButton";
import { Menu } from "../ui/Menu";
import { openShare } from "../sharing/share";
import { Modal } from "../ui/Modal";
import { localZone } from "../zones/zones";
import {
  autoChoice,
  badges,
  capitalised,
  detailsText,
  guestAddresses,
  isEditable,
  otherZoneRows,
  overlapsOf,
  projectChoice,
  projectOptions,
  statusLabel,
  whenText,
} from "./details";
import { LinkifiedText } from "./LinkifiedText";
import { createNoteSaver } from "./noteSaver";
import { RsvpBar } from "./RsvpBar";
import "./details.css";

export const attendeesShown = 6;
export const longDescription = 600;

function message(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** Runs an action; a failure becomes an error notice and leaves the panel as it was. */
function attempt(run: () => Promise<unknown> | unknown): void {
  Promise.resolve()
    .then(run)
    .catch((failure) => pushToast(message(failure), "error"));
}

function Row({ icon, children, className }: { icon: ReactNode; children: ReactNode; className?: string }) {
  return (
    <div className={className ? `det-row ${className}` : "det-row"}>
      <span className="det-icon">{icon}</span>
      <div className="det-content">{children}</div>
    </div>
  );
}

function Attendees({ event }: { event: Event }) {
  const [all, setAll] = useState(false);
  const list = event.attendees ?? [];
  if (list.length === 0) return null;
  const shown = all ? list : list.slice(0, attendeesShown);
  return (
    <Row icon={<Users size={15} />}>
      <div className="det-label">{translate("ev.attendees", { n: list.length })}</div>
      <ul className="det-people">
        {shown.map((attendee, i) => {
          const answer = attendee.organizer ? translate("ev.organizerRole") : statusLabel(attendee.status);
          return (
            <li key={i} className={attendee.status === "declined" ? "is-declined" : undefined} title={attendee.email}>
              <span className="det-person">{attendee.name || attendee.email}</span>
              {answer && <span className="muted small">{answer}</span>}
            </li>
          );
        })}
      </ul>
      {list.length > attendeesShown && (
        <button type="button" className="link-btn small" onClick={() => setAll(!all)}>
          {translate(all ? "ev.showLess" : "ev.showMore")}
        </button>
      )}
    </Row>
  );
}

function Description({ text }: { text: string }) {
  const [whole, setWhole] = useState(false);
  const long = text.length > longDescription;
  return (
    <Row icon={<AlignLeft size={15} />}>
      <div className={long && !whole ? "det-desc is-clipped" : "det-desc"}>
        <LinkifiedText text={text} />
      </div>
      {long && (
        <button type="button" className="link-btn small" onClick={() => setWhole(!whole)}>
          {translate(whole ? "ev.showLess" : "ev.showMore")}
        </button>
      )}
    </Row>
  );
}

function DeleteConfirm({ event, guests, onClose }: { event: Event; guests: number; onClose: (confirmed: boolean) => void }) {
  const name = event.title || translate("ev.untitled");
  return (
    <Modal
      title={translate("ev.delete")}
      width={420}
      onClose={() => onClose(false)}
      footer={
        <>
          <Button label={translate("g.cancel")} onClick={() => onClose(false)} />
          <Button variant="danger" label={translate("ev.delete")} onClick={() => onClose(true)} />
        </>
      }
    >
      <p>{translate(guests > 0 ? "ev.confirmDeleteGuests" : "ev.confirmDelete", { n: name })}</p>
    </Modal>
  );
}

/** The panel over the view with everything about the selected event. */
export function EventDetails({ event }: { event: Event }) {
  const settings = useClientStore((s) => s.settings);
  const now = useClientStore((s) => s.now);
  const storedNote = useClientStore((s) => s.notes[event.id] ?? "");
  const visible = useVisibleEvents();

  const [edit, setEdit] = useState<{ eventId: string; text: string } | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [saver] = useState(() =>
    createNoteSaver({ stored: (id) => clientStore.getState().notes[id] ?? "", save: (id, text, meta) => saveNote(id, text, meta) }),
  );

  // The pending note is saved when the panel switches events or closes, and on every store flush.
  useEffect(() => {
    flushHooks.add(saver.flush);
    return () => {
      flushHooks.delete(saver.flush);
      saver.flush();
      setEdit(null);
    };
  }, [event.id, saver]);

  // Escape deselects, except while typing or in an open menu; overlays above take it first.
  useEffect(() => {
    function onKey(e: KeyboardEvent): void {
      if (e.key !== "Escape" || e.defaultPrevented) return;
      const target = e.target instanceof Element ? e.target : null;
      if (target?.closest("input, textarea, select, [contenteditable], .menu")) return;
      selectEvent(null);
    }
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const clocks = useMemo(() => clockList(settings.clocks, now, localZone), [settings.clocks, now]);
  const zones = useMemo(() => otherZoneRows(event, clocks, settings, localZone), [event, clocks, settings]);
  const overlaps = useMemo(() => overlapsOf(event, visible, settings), [event, visible, settings]);

  const note = edit && edit.eventId === event.id ? edit.text : storedNote;
  const holiday = event.kind === "holiday";
  const local = isLocalEvent(event, settings);
  const editable = isEditable(event, settings);
  const guests = guestAddresses(event, settings);
  const color = eventColor(event, settings);
  const calendar = calendarOf(event, settings.sources);
  const source = sourceById(settings, event.sourceId);
  const project = eventProject(event, settings);
  const title = event.title || translate("ev.untitled");
  const running = !event.allDay && event.start <= now && event.end > now;
  const master = local && event.masterId ? clientStore.getState().localEvents.find((e) => e.id === event.masterId) : undefined;

  function changeNote(text: string): void {
    setEdit({ eventId: event.id, text });
    saver.change({ eventId: event.id, text, meta: noteMetaFor(event, settings) });
  }

  function minutes(): string {
    const when = capitalised(whenText(event));
    return minutesMarkdown(
      event,
      note,
      {
        project: project?.name,
        calendar: calendar?.name,
        attendees: (event.attendees ?? []).map((a) => a.name || a.email || "").filter((text) => text !== ""),
      },
      event.allDay ? { date: when } : { date: when, time: formatTimeRange(event.start, event.end) },
    );
  }

  async function exportIcs(): Promise<void> {
    const path = await exportEventIcs(event);
    pushToast(translate("ts.exported", { p: path }), "info", {
      label: translate("set.openFolder"),
      run: () => attempt(() => hostCommands.revealPath(path)),
    });
  }

  async function remove(scope: "occurrence" | "series"): Promise<void> {
    setDeleting(true);
    try {
      await eventActions.deleteEvent(event, scope);
    } catch (failure) {
      pushToast(message(failure), "error");
    } finally {
      setDeleting(false);
    }
  }

  function askDelete(): void {
    if (local) void remove("occurrence");
    else setConfirming(true);
  }

  const choice = projectChoice(event, settings);

  return (
    <aside className="details" style={colorStyle(color)} aria-label={title}>
      <div className="det-bar" />
      <div className="det-head">
        <div className="det-badges">
          {badges(event, settings).map((badge, i) => (
            <span key={i} className={badge.status ? `badge ${badge.status}` : "badge"}>
              {badge.recurring && <Repeat size={11} />}
              {badge.text}
            </span>
          ))}
        </div>
        <IconButton label={translate("ev.close")} onClick={() => selectEvent(null)}>
          <X size={16} />
        </IconButton>
      </div>
      <h3 className="det-title">{title}</h3>
      <div className="det-when">
        <div>{capitalised(whenText(event))}</div>
        {!event.allDay && (
          <div>
            <span className="num det-range">{formatTimeRange(event.start, event.end)}</span>{" "}
            <span className="muted">({durationText((event.end - event.start) / 60_000)})</span>
          </div>
        )}
        {local && event.rrule && (
          <div className="det-rule muted">
            <Repeat size={13} />
            {recurrenceText(event.rrule, master?.start ?? event.start)}
          </div>
        )}
      </div>
      {event.meetingUrl && (
        <div className="det-join">
          <Button
            variant="join"
            className="det-join-btn"
            icon={<Video size={16} />}
            label={event.meetingProvider ? translate("panel.joinWith", { p: event.meetingProvider }) : translate("ev.join")}
            onClick={() => attempt(() => openLink(event.meetingUrl))}
          />
          <IconButton
            label={translate("ev.copyLink")}
            onClick={() => attempt(async () => (await copyText(event.meetingUrl!), pushToast(translate("ev.linkCopied"))))}
          >
            <Copy size={15} />
          </IconButton>
          {running && <span className="det-now">{translate("panel.now")}</span>}
        </div>
      )}
      {event.canRespond && event.remoteId && <RsvpBar key={event.id} event={event} />}

      <div className="det-scroll">
        {zones.length > 0 && (
          <Row icon={<Globe size={15} />}>
            <div className="det-label">{translate("ev.inZones")}</div>
            {zones.map(({ clock, range, offHours }) => (
              <div key={clock.id} className="det-zone">
                <b className={offHours ? "num is-off" : "num"} title={translate(offHours ? "clock.offHours" : "clock.working")}>
                  {range}
                </b>{" "}
                <span className="muted">{clock.label}</span>
              </div>
            ))}
          </Row>
        )}
        {overlaps.length > 0 && (
          <Row icon={<TriangleAlert size={15} />} className="det-conflicts">
            <div className="det-label">{translate("ev.conflicts")}</div>
            {overlaps.map((other) => (
              <button key={other.id} type="button" className="link-btn det-overlap" onClick={() => selectEvent(other.id)}>
                {`${formatTimeRange(other.start, other.end)} ${other.title || translate("ev.untitled")}`}
              </button>
            ))}
          </Row>
        )}
        {event.location && (
          <Row icon={<MapPin size={15} />}>
            <LinkifiedText text={event.location} />
          </Row>
        )}
        {calendar && (
          <Row icon={<CalendarDays size={15} />}>
            <span className="det-cal">
              <span className="det-cal-dot" style={colorStyle(calendar.color)} />
              {calendar.name}
              {calendar.sourceName !== calendar.name && <span className="muted"> · {calendar.sourceName}</span>}
            </span>
          </Row>
        )}
        {event.organizer && (
          <Row icon={<User size={15} />}>
            <span>
              <span className="muted">{translate("ev.organizer")}</span> {event.organizer}
            </span>
          </Row>
        )}
        <Attendees key={event.id} event={event} />
        {!holiday && (
          <Row icon={<Folder size={15} />}>
            <label className="det-label" htmlFor="det-project">
              {translate("ev.project")}
            </label>
            <select
              id="det-project"
              className="det-project"
              value={choice}
              onChange={(e) => eventActions.setEventProject(event, e.target.value === autoChoice ? null : e.target.value, false)}
            >
              {projectOptions(event, settings.projects).map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
            {event.recurring && project && (
              <button type="button" className="link-btn small" onClick={() => eventActions.setEventProject(event, project.id, true)}>
                {translate("ev.applySeries")}
              </button>
            )}
          </Row>
        )}
        {event.description && <Description key={event.id} text={event.description} />}
        {!holiday && (
          <Row icon={<NotebookPen size={15} />}>
            <label className="det-label" htmlFor="det-notes">
              {translate("ev.notes")}
            </label>
            <textarea
              id="det-notes"
              className="det-notes"
              rows={5}
              placeholder={translate("ev.notesPh")}
              value={note}
              onChange={(e) => changeNote(e.target.value)}
            />
            {storedNote !== "" && <small className="muted">{translate("ev.notesSaved")}</small>}
          </Row>
        )}
      </div>

      <div className="details-foot">
        <Button
          variant="ghost"
          size="sm"
          icon={<Copy size={14} />}
          label={translate("ev.copyDetails")}
          onClick={() => attempt(async () => (await copyText(detailsText(event)), pushToast(translate("ev.detailsCopied"))))}
        />
        {source?.kind === "outlook" && event.remoteId ? (
          <Button
            variant="ghost"
            size="sm"
            icon={<ExternalLink size={14} />}
            label={translate("ev.openOutlook")}
            onClick={() => attempt(() => eventActions.openInOutlook(event))}
          />
        ) : (
          event.webLink && (
            <Button
              variant="ghost"
              size="sm"
              icon={<ExternalLink size={14} />}
              label={translate("ev.openIn")}
              onClick={() => attempt(() => openLink(event.webLink))}
            />
          )
        )}
        <span className="spacer" />
        {editable && (
          <Button
            variant="ghost"
            size="sm"
            icon={<Pencil size={14} />}
            label={translate("ev.edit")}
            onClick={() => openEditor(eventActions.draftFromEvent(event, "edit"))}
          />
        )}
        {editable &&
          (local && event.masterId ? (
            <Menu
              label={translate("ev.delete")}
              icon={<Trash2 size={15} />}
              up
              items={[
                { label: translate("rep.deleteThis"), run: () => void remove("occurrence") },
                { label: translate("rep.deleteSeries"), danger: true, run: () => void remove("series") },
              ]}
            />
          ) : (
            <Button variant="danger" size="sm" icon={<Trash2 size={14} />} label={translate("ev.delete")} disabled={deleting} onClick={askDelete} />
          ))}
        {!holiday && (
          <Menu
            label={translate("ev.more")}
            icon={<Ellipsis size={16} />}
            up
            items={[
              { label: translate("ev.duplicate"), run: () => openEditor(eventActions.draftFromEvent(event, "duplicate")) },
              { label: translate("ev.exportIcs"), run: () => attempt(exportIcs) },
              {
                label: translate("share.with"),
                run: () =>
                  openShare({ type: "text", content: detailsText(event), label: title, recipients: guests, projectId: project?.id ?? null }),
              },
              guests.length > 0 && {
                label: translate("ev.emailGuests"),
                run: () => attempt(() => openLink(mailtoLink(guests, event.title, ""))),
              },
              note.trim() !== "" && {
                label: translate("ev.copyMinutes"),
                run: () => attempt(async () => (await copyText(minutes()), pushToast(translate("ev.minutesCopied")))),
              },
              note.trim() !== "" &&
                guests.length > 0 && {
                  label: translate("ev.sendMinutes"),
                  run: () => attempt(() => openLink(mailtoLink(guests, `${translate("ev.minutesSubject")}: ${event.title}`, minutes()))),
                },
            ]}
          />
        )}
      </div>
      {confirming &&
        createPortal(
        <DeleteConfirm
          event={event}
          guests={guests.length}
          onClose={(confirmed) => {
            setConfirming(false);
            if (confirmed) void remove("occurrence");
          }}
        />,
        document.body,
      )}
    </aside>
  );
}
