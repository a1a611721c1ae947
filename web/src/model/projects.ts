// Which project an event belongs to: explicit keys first, then the automatic rules.
import type { Settings } from "../store/settings";
import type { Event, Project } from "./records";
import { foldText } from "./text";

export const descriptionScanLength = 3000;

/** The assignment key of one event or occurrence. */
export function eventProjectKey(eventId: string): string {
  return `ev:${eventId}`;
}

/** The assignment key of every event of a series or invitation in a source. */
export function seriesProjectKey(sourceId: string, uid: string): string {
  return `uid:${sourceId}:${uid}`;
}

function keywordText(event: Event): string {
  return foldText(
    [
      event.title ?? "",
      event.location ?? "",
      event.organizer ?? "",
      (event.description ?? "").slice(0, descriptionScanLength),
      ...(event.attendees ?? []).map((attendee) => attendee.email ?? ""),
    ].join(" \n "),
  );
}

/** The project the rules give: by calendar across all projects first, then by keyword. */
export function autoProject(event: Event, projects: readonly Project[]): Project | undefined {
  const active = projects.filter((project) => !project.archived);
  if (active.length === 0) return undefined;
  const calendarKey = event.calendarId !== undefined ? `${event.sourceId}/${event.calendarId}` : undefined;
  const byCalendar = active.find((project) =>
    (project.calendars ?? []).some((entry) => entry === event.sourceId || (calendarKey !== undefined && entry === calendarKey)),
  );
  if (byCalendar) return byCalendar;
  let text: string | undefined;
  for (const project of active) {
    for (const keyword of project.keywords ?? []) {
      const folded = foldText(keyword.trim());
      if (folded === "") continue;
      text ??= keywordText(event);
      if (text.includes(folded)) return project;
    }
  }
  return undefined;
}

/**
 * The event's project: its own key, else its series key, else the automatic
 * rules. An explicit empty value means no project; a key naming a project that
 * no longer exists also gives none, never the automatic one.
 */
export function eventProject(event: Event, settings: Pick<Settings, "eventProjects" | "projects">): Project | undefined {
  const map = settings.eventProjects ?? {};
  let value: string | null | undefined;
  const own = eventProjectKey(event.id);
  if (Object.hasOwn(map, own)) {
    value = map[own];
  } else if (event.uid) {
    const series = seriesProjectKey(event.sourceId, event.uid);
    if (Object.hasOwn(map, series)) value = map[series];
    else return autoProject(event, settings.projects ?? []);
  } else {
    return autoProject(event, settings.projects ?? []);
  }
  if (!value) return undefined;
  return (settings.projects ?? []).find((project) => project.id === value);
}
