// The notes page's list, search, dates and Markdown. Nothing here touches the store.
import { addDays, sameDay } from "../i18n/dates";
import { formatDate, formatTimeRange } from "../i18n/format";
import { minutesMarkdown } from "../events/messages";
import type { Event, Project } from "../model/records";
import { foldText } from "../model/text";
import type { NoteMeta } from "../store/records";

/** Project filter value of the notes without project. */
export const noProjectFilter = "__none";

export interface ListedNote {
  eventId: string;
  text: string;
  /** The stored record, else one made from the visible event (`updated` 0), else null. */
  record: NoteMeta | null;
  /** The event is among the visible ones. */
  exists: boolean;
}

export function listedNotes(notes: Readonly<Record<string, string>>, noteMeta: Readonly<Record<string, NoteMeta>>, visible: readonly Event[]): ListedNote[] {
  const byId = new Map(visible.map((event) => [event.id, event]));
  return Object.entries(notes).map(([eventId, text]) => {
    const event = byId.get(eventId);
    const stored = noteMeta[eventId];
    const record: NoteMeta | null =
      stored ??
      (event
        ? { title: event.title, start: event.start, end: event.end, allDay: event.allDay, sourceId: event.sourceId, projectId: null, attendees: [], updated: 0 }
        : null);
    return { eventId, text, record, exists: event !== undefined };
  });
}

/** The notes the filter and the search keep, latest first, notes without record last. */
export function shownNotes(list: readonly ListedNote[], project: string | null, search: string): ListedNote[] {
  const words = foldText(search.trim()).split(/\s+/).filter(Boolean);
  const kept = list.filter((note) => {
    if (project === noProjectFilter && note.record?.projectId) return false;
    if (project !== null && project !== noProjectFilter && note.record?.projectId !== project) return false;
    if (words.length === 0) return true;
    const record = note.record;
    const text = foldText([record?.title ?? "", note.text, record?.calendar ?? "", ...(record?.attendees ?? [])].join(" "));
    return words.every((word) => text.includes(word));
  });
  return kept.sort((a, b) => {
    if (!a.record || !b.record) return Number(!a.record) - Number(!b.record);
    return b.record.start - a.record.start;
  });
}

const longDate: Intl.DateTimeFormatOptions = { weekday: "long", day: "numeric", month: "long", year: "numeric" };

/** The note's day, or the span of days of an all-day record. */
export function noteDateText(record: Pick<NoteMeta, "start" | "end" | "allDay">): string {
  if (!record.allDay || sameDay(record.end - 1, record.start)) return formatDate(record.start, longDate);
  const last = addDays(record.end, -1);
  return `${formatDate(record.start, { day: "numeric", month: "long" })} – ${formatDate(last, { day: "numeric", month: "long", year: "numeric" })}`;
}

/** One note as Markdown minutes. */
export function noteMarkdown(note: ListedNote, projects: readonly Project[]): string {
  const record = note.record;
  const project = record?.projectId ? projects.find((candidate) => candidate.id === record.projectId) : undefined;
  const when = !record
    ? { date: "—" }
    : record.allDay
      ? { date: noteDateText(record) }
      : { date: noteDateText(record), time: formatTimeRange(record.start ?? 0, record.end ?? 0) };
  return minutesMarkdown({ title: record?.title ?? "" }, note.text, { project: project?.name, calendar: record?.calendar, attendees: record?.attendees }, when);
}

/** The listed notes as one Markdown document. */
export function notesMarkdown(list: readonly ListedNote[], projects: readonly Project[]): string {
  return list.map((note) => noteMarkdown(note, projects)).join("\n---\n\n");
}
