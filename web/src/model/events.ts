// Selectors that turn the store into the events the views show, and what each
// event looks like (colour, calendar, busy). Memoised on input identity: one
// cached result each, rebuilt only when an input is replaced.
import { addDays, startOfDay } from "../i18n/dates";
import type { ClientStore } from "../store/clientStore";
import type { Settings } from "../store/settings";
import { createSeriesExpander } from "../events/recurrence";
import { fallbackColor } from "./colors";
import { memoByIdentity } from "./memo";
import { eventProject } from "./projects";
import type { Event, Source, SourceKind } from "./records";

/** Days before and after today over which local series are expanded. */
export const localWindowDays = { past: 400, future: 800 } as const;

export interface CalendarInfo {
  color: string;
  name: string;
  sourceName: string;
  kind: SourceKind;
  countsAsBusy: boolean;
}

// Series whose master record is unchanged keep their occurrences from the last list.
const expandSeries = createSeriesExpander();

const computeLocalOccurrences = memoByIdentity((localEvents: readonly Event[]): readonly Event[] => {
  if (!localEvents.some((event) => event.rrule)) return localEvents;
  // The window is fixed when the list changes, not each day.
  const today = startOfDay(Date.now());
  return expandSeries(localEvents, addDays(today, -localWindowDays.past), addDays(today, localWindowDays.future));
});

/** The local events with every series expanded. */
export function localOccurrences(localEvents: readonly Event[]): readonly Event[] {
  return computeLocalOccurrences(localEvents);
}

function byStartLongestFirst(a: Event, b: Event): number {
  return a.start - b.start || b.end - a.end;
}

const computeVisible = memoByIdentity(
  (
    eventsBySource: Readonly<Record<string, readonly Event[]>>,
    localEvents: readonly Event[],
    sources: readonly Source[],
    hideDeclined: boolean,
  ): readonly Event[] => {
    const kept: Event[] = [];
    for (const source of sources) {
      if (!source.enabled) continue;
      const list = source.kind === "local" ? localOccurrences(localEvents) : (eventsBySource[source.id] ?? []);
      const enabledCalendars = source.calendars
        ? new Set(source.calendars.filter((calendar) => calendar.enabled).map((calendar) => calendar.id))
        : undefined;
      for (const event of list) {
        if (enabledCalendars && event.calendarId !== undefined && !enabledCalendars.has(event.calendarId)) continue;
        if (event.status === "cancelled") continue;
        if (hideDeclined && event.myStatus === "declined") continue;
        kept.push(event);
      }
    }
    return kept.sort(byStartLongestFirst);
  },
);

export type EventState = Pick<ClientStore, "eventsBySource" | "localEvents" | "settings">;

/** The events to show, by start, the longer first on equal starts. */
export function visibleEvents(state: EventState): readonly Event[] {
  return computeVisible(state.eventsBySource, state.localEvents, state.settings.sources, state.settings.hideDeclined);
}

const computeFiltered = memoByIdentity(
  (visible: readonly Event[], filter: string | null, settings: Settings): readonly Event[] =>
    filter === null
      ? visible
      : visible.filter((event) => event.kind === "holiday" || eventProject(event, settings)?.id === filter),
);

/** The visible events narrowed to the project filter; holidays always stay. */
export function filteredEvents(state: EventState & Pick<ClientStore, "projectFilter">): readonly Event[] {
  return computeFiltered(visibleEvents(state), state.projectFilter, state.settings);
}

function sourceCountsAsBusy(source: Source): boolean {
  return source.countsAsBusy ?? source.kind !== "holidays";
}

const computeIndex = memoByIdentity((sources: readonly Source[]): ReadonlyMap<string, CalendarInfo> => {
  const index = new Map<string, CalendarInfo>();
  for (const source of sources) {
    const shared = { sourceName: source.name, kind: source.kind, countsAsBusy: sourceCountsAsBusy(source) };
    index.set(source.id, { color: source.color, name: source.name, ...shared });
    for (const calendar of source.calendars ?? []) {
      index.set(`${source.id}/${calendar.id}`, { color: calendar.color, name: calendar.name, ...shared });
    }
  }
  return index;
});

/** Display records by source id and by calendar key ("source/calendar"). */
export function calendarIndex(sources: readonly Source[]): ReadonlyMap<string, CalendarInfo> {
  return computeIndex(sources);
}

/** The display record of the event's calendar, else of its source. */
export function calendarOf(event: Event, sources: readonly Source[]): CalendarInfo | undefined {
  const index = calendarIndex(sources);
  return (event.calendarId !== undefined ? index.get(`${event.sourceId}/${event.calendarId}`) : undefined) ?? index.get(event.sourceId);
}

/** The event's own colour, else its project's (when colouring by project), else its calendar's. */
export function eventColor(event: Event, settings: Settings): string {
  if (event.color) return event.color;
  if (settings.colorBy === "project") {
    const project = eventProject(event, settings);
    if (project) return project.color;
  }
  return calendarOf(event, settings.sources)?.color ?? fallbackColor;
}

/** Whether the event occupies time. */
export function countsAsBusy(event: Event, settings: Pick<Settings, "sources">): boolean {
  if (event.kind === "holiday" || event.myStatus === "declined" || event.busy === false) return false;
  return calendarOf(event, settings.sources)?.countsAsBusy ?? true;
}
