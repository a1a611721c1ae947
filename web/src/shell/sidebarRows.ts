// What the calendar list and the project filter of the sidebar show.
import type { Project, Source, SourceCalendar } from "../model/records";
import type { SourceSync } from "../store/records";

export interface SourceRow {
  source: Source;
  tooltip: string;
  syncing: boolean;
  error?: string;
  note?: string;
  /** The source's calendars, as sub-rows: only for an enabled source with more than one. */
  calendars: SourceCalendar[];
}

export function sourceRows(sources: readonly Source[], sync: Readonly<Record<string, SourceSync>>): SourceRow[] {
  return sources.map((source) => {
    const state = sync[source.id];
    const calendars = source.calendars ?? [];
    return {
      source,
      tooltip: source.email || source.url || source.name,
      syncing: state?.state === "syncing",
      error: state?.state === "error" ? state.error ?? "" : undefined,
      note: state?.note || undefined,
      calendars: source.enabled && calendars.length > 1 ? calendars : [],
    };
  });
}

export function activeProjects(projects: readonly Project[]): Project[] {
  return projects.filter((project) => !project.archived);
}
