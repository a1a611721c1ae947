// Drafts: what the editor edits, made from events, and the calendars they may target.
import { translate } from "../i18n/translate";
import { isProviderKind } from "../model/adapters";
import { eventProject } from "../model/projects";
import type { DraftOriginal, EditTarget, Event, EventDraft, Source } from "../model/records";
import type { Settings } from "../store/settings";

export const localTarget = "local";

/** "source/calendar" at its first "/"; a bare source id has no calendar. */
export function splitCalendarKey(key: string): { sourceId: string; calendarId: string | null } {
  const at = key.indexOf("/");
  return at < 0 ? { sourceId: key, calendarId: null } : { sourceId: key.slice(0, at), calendarId: key.slice(at + 1) };
}

export function sourceById(settings: Pick<Settings, "sources">, id: string): Source | undefined {
  return settings.sources.find((source) => source.id === id);
}

export function isLocalEvent(event: Event, settings: Pick<Settings, "sources">): boolean {
  return event.sourceId === localTarget || sourceById(settings, event.sourceId)?.kind === "local";
}

/** The calendars new events may be written to: the local one first. */
export function editTargets(sources: readonly Source[]): EditTarget[] {
  const targets: EditTarget[] = [{ value: localTarget, label: translate("ed.localCal"), kind: "local" }];
  for (const source of sources) {
    if (!source.enabled || !isProviderKind(source.kind)) continue;
    for (const calendar of source.calendars ?? []) {
      if (calendar.canEdit === false) continue;
      targets.push({
        value: `${source.id}/${calendar.id}`,
        label: `${source.email || source.name}: ${calendar.name}`,
        kind: source.kind,
      });
    }
  }
  return targets;
}

function isWritableRemote(settings: Pick<Settings, "sources">, key: string): boolean {
  const { sourceId, calendarId } = splitCalendarKey(key);
  const source = sourceById(settings, sourceId);
  if (!source || !source.enabled || !isProviderKind(source.kind) || calendarId === null) return false;
  const calendar = source.calendars?.find((cal) => cal.id === calendarId);
  return calendar !== undefined && calendar.canEdit !== false;
}

/** The settings' default calendar while it still exists and can be written; else the local one. */
export function effectiveDefaultTarget(settings: Pick<Settings, "sources" | "defaultTarget">): string {
  const wanted = settings.defaultTarget || localTarget;
  return isWritableRemote(settings, wanted) ? wanted : localTarget;
}

function baseFields(event: Event, local: boolean): DraftOriginal {
  const base: DraftOriginal = {
    title: event.title,
    start: event.start,
    end: event.end,
    allDay: event.allDay,
    target: event.calendarId !== undefined ? `${event.sourceId}/${event.calendarId}` : event.sourceId,
    location: event.location ?? "",
    description: event.description ?? "",
    attendees: (event.attendees ?? [])
      .filter((attendee) => !attendee.organizer && attendee.email)
      .map((attendee) => attendee.email)
      .join(", "),
    addMeeting: false,
    reminder: event.reminders?.[0] ?? null,
  };
  if (event.kind === "focus") base.kind = "focus";
  if (local) base.color = event.color ?? null;
  return base;
}

export interface DraftContext {
  settings: Settings;
  localEvents: readonly Event[];
}

/** A draft to edit the event, or to make a copy of it. */
export function draftFromEvent(event: Event, mode: "edit" | "duplicate", context: DraftContext): EventDraft {
  const { settings } = context;
  const local = isLocalEvent(event, settings);
  const base = baseFields(event, local);
  if (mode === "duplicate") {
    const draft: EventDraft = {
      ...base,
      title: event.title ? `${event.title} (${translate("ev.copy")})` : "",
      target: local ? localTarget : isWritableRemote(settings, base.target) ? base.target : effectiveDefaultTarget(settings),
      // A copy of a remote event sends no invitations.
      attendees: local ? base.attendees : "",
    };
    const project = eventProject(event, settings);
    if (project) draft.projectId = project.id;
    return draft;
  }
  if (local && event.masterId) {
    const master = context.localEvents.find((candidate) => candidate.id === event.masterId);
    return {
      ...base,
      id: event.id,
      masterId: event.masterId,
      occurrenceStart: event.start,
      scope: "occurrence",
      repeat: master?.rrule ?? null,
      original: { ...base },
    };
  }
  if (local) return { ...base, id: event.id, repeat: event.rrule ?? null, original: { ...base } };
  return { ...base, id: event.id, remoteId: event.remoteId, occurrence: event.recurring === true, original: { ...base } };
}
