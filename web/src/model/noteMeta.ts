// What the store keeps of an event beside its note, so the note stays readable
// after the event leaves the synchronised range.
import type { NoteMeta } from "../store/records";
import type { Settings } from "../store/settings";
import { calendarOf } from "./events";
import { eventProject } from "./projects";
import type { Event } from "./records";

export const noteMetaAttendeeLimit = 40;

export function noteMetaFor(event: Event, settings: Settings): Omit<NoteMeta, "updated"> {
  return {
    title: event.title,
    start: event.start,
    end: event.end,
    allDay: event.allDay,
    sourceId: event.sourceId,
    calendar: calendarOf(event, settings.sources)?.name,
    projectId: eventProject(event, settings)?.id ?? null,
    attendees: (event.attendees ?? [])
      .map((attendee) => attendee.email || attendee.name || "")
      .filter((text) => text !== "")
      .slice(0, noteMetaAttendeeLimit),
  };
}
