// Fixture builders with defaults, shared by the model and event tests.
import { defaultSettings, type Settings } from "../store/settings";
import type { Event, Project, Source, SourceCalendar } from "./records";

let counter = 0;

export function event(over: Partial<Event> = {}): Event {
  counter++;
  return {
    id: `ev-${counter}`,
    uid: `uid-${counter}`,
    sourceId: "local",
    title: "Reunião",
    start: new Date(2024, 4, 6, 10, 0).getTime(),
    end: new Date(2024, 4, 6, 11, 0).getTime(),
    allDay: false,
    ...over,
  };
}

export function calendar(over: Partial<SourceCalendar> = {}): SourceCalendar {
  return { id: "primary", name: "Principal", color: "#3A93C9", enabled: true, canEdit: true, ...over };
}

export function source(over: Partial<Source> = {}): Source {
  return { id: "g-1", kind: "google", name: "Trabalho", email: "eu@exemplo.pt", color: "#4F6BED", enabled: true, accountId: "google:eu@exemplo.pt", ...over };
}

export function project(over: Partial<Project> = {}): Project {
  return { id: "p1", name: "Projeto", color: "#C88A12", keywords: [], calendars: [], billable: true, ...over };
}

export function settings(over: Partial<Settings> = {}): Settings {
  return { ...defaultSettings, eventProjects: {}, ...over };
}
