import { CalendarDays, Copy, Download, Pencil, Search, Trash2 } from "lucide-react";
import { useMemo, useState } from "react";
import { copyText } from "../bridge/links";
import { capitalised } from "../details/details";
import { formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { Project } from "../model/records";
import { useVisibleEvents } from "../model/useEvents";
import { pushToast, saveNote, selectEvent, setCursor, setPage } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { colorStyle } from "../ui/cssVars";
import { deleteNote, exportNotes } from "./actions";
import { listedNotes, noProjectFilter, noteDateText, noteMarkdown, shownNotes, type ListedNote } from "./notes";
import "./notes.css";

function NoteCard({ note, projects }: { note: ListedNote; projects: readonly Project[] }) {
  const [editing, setEditing] = useState<string | null>(null);
  const record = note.record;
  const project = record?.projectId ? projects.find((candidate) => candidate.id === record.projectId) : undefined;

  function finishEditing(text: string): void {
    setEditing(null);
    if (text === note.text) return;
    // An emptied note is a deletion, with the same undo as the button.
    if (text.trim() === "") deleteNote(note.eventId);
    else saveNote(note.eventId, text);
  }

  function openEvent(): void {
    if (!record) return;
    setPage("calendar");
    setCursor(record.start);
    if (note.exists) selectEvent(note.eventId);
  }

  return (
    <article className="note-card" data-event={note.eventId}>
      <header>
        <h2>{record?.title || translate("ev.untitled")}</h2>
        <div className="note-when muted">
          {record
            ? capitalised(noteDateText(record)) + (record.allDay ? "" : `, ${formatTimeRange(record.start, record.end)}`)
            : translate("notes.unknownEvent")}
        </div>
        {(project || record?.calendar) && (
          <div className="note-tags">
            {project && (
              <span className="badge" style={colorStyle(project.color)}>
                <span className="dot" />
                {project.name}
              </span>
            )}
            {record?.calendar && <span className="badge">{record.calendar}</span>}
          </div>
        )}
      </header>
      {editing !== null ? (
        <textarea
          className="note-editor"
          rows={8}
          autoFocus
          value={editing}
          aria-label={translate("ev.notes")}
          onChange={(event) => setEditing(event.target.value)}
          onBlur={(event) => finishEditing(event.target.value)}
        />
      ) : (
        <div className="note-text">{note.text}</div>
      )}
      <footer className="note-actions">
        {record && (
          <Button size="sm" icon={<CalendarDays size={14} />} label={translate(note.exists ? "notes.openEvent" : "notes.openDay")} onClick={openEvent} />
        )}
        <Button size="sm" icon={<Pencil size={14} />} label={translate("ev.edit")} onClick={() => setEditing(note.text)} />
        <Button
          size="sm"
          icon={<Copy size={14} />}
          label={translate("ev.copyMinutes")}
          onClick={() => void copyText(noteMarkdown(note, projects)).then(() => pushToast(translate("ev.minutesCopied")))}
        />
        <Button size="sm" variant="danger" icon={<Trash2 size={14} />} label={translate("notes.delete")} onClick={() => deleteNote(note.eventId)} />
      </footer>
    </article>
  );
}

export function NotesPage() {
  const notes = useClientStore((s) => s.notes);
  const noteMeta = useClientStore((s) => s.noteMeta);
  const projects = useClientStore((s) => s.settings.projects);
  const visible = useVisibleEvents();
  const [search, setSearch] = useState("");
  const [project, setProject] = useState<string | null>(null);
  const all = useMemo(() => listedNotes(notes, noteMeta, visible), [notes, noteMeta, visible]);
  const shown = useMemo(() => shownNotes(all, project, search), [all, project, search]);
  const activeProjects = projects.filter((candidate) => !candidate.archived);

  return (
    <div className="page notes-page">
      <header className="page-head">
        <div>
          <h1>{translate("notes.title")}</h1>
          <p className="help">{translate("notes.subtitle")}</p>
        </div>
        <div className="page-head-actions">
          <label className="search-field">
            <Search size={14} />
            <input type="search" value={search} placeholder={translate("notes.search")} aria-label={translate("notes.search")} onChange={(event) => setSearch(event.target.value)} />
          </label>
          {activeProjects.length > 0 && (
            <select className="notes-project" value={project ?? ""} aria-label={translate("ev.project")} onChange={(event) => setProject(event.target.value || null)}>
              <option value="">{translate("notes.allProjects")}</option>
              <option value={noProjectFilter}>{translate("ev.noProject")}</option>
              {activeProjects.map((candidate) => (
                <option key={candidate.id} value={candidate.id}>
                  {candidate.name}
                </option>
              ))}
            </select>
          )}
          <Button icon={<Download size={14} />} label={translate("notes.export")} disabled={shown.length === 0} onClick={() => void exportNotes(shown, projects)} />
        </div>
      </header>
      {all.length === 0 ? (
        <div className="notes-empty">
          <strong>{translate("notes.emptyTitle")}</strong>
          <p className="help">{translate("notes.emptyBody")}</p>
        </div>
      ) : shown.length === 0 ? (
        <p className="help notes-none">{`${translate("search.none")} "${search.trim()}".`}</p>
      ) : (
        <div className="notes-list">
          {shown.map((note) => (
            <NoteCard key={note.eventId} note={note} projects={projects} />
          ))}
        </div>
      )}
    </div>
  );
}
