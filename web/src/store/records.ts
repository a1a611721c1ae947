// Record shapes kept in the store and its documents. Records owned by later
// features (bookmarks, shares) stay opaque JSON here; the
// event model's records are defined with the model.

export type {
  Attendee,
  EditTarget,
  Event,
  EventDraft,
  LocalRecurrence,
  Project,
  Source,
  SourceCalendar,
  SourceKind,
} from "../model/records";

export type JsonRecord = Readonly<Record<string, unknown>>;
export type Bookmark = JsonRecord;
export type ShareRecord = JsonRecord;
export type ShareDraft = JsonRecord;
export type { ActiveReminder } from "../reminders/types";

export interface SourceSync {
  state: "idle" | "syncing" | "ok" | "error";
  error?: string;
  note?: string;
  lastSync?: number;
  lastAttempt?: number;
}

export interface UnreadCount {
  id: string;
  label: string;
  count: number | null;
  kind: "google" | "microsoft" | "outlook";
  link: string;
}

export interface Weather {
  fetchedAt: number;
  place: string;
  current: { temp: number; feels: number; code: number; isDay: boolean; wind: number; humidity: number };
  daily: { date: string; code: number; max: number; min: number; precip: number; sunrise: string; sunset: string }[];
  hourly: { time: number; temp: number; code: number; precip: number }[];
}

export interface ClockWeather {
  temp: number;
  code: number;
  isDay: boolean;
}

export interface StateDocument {
  sync: Record<string, SourceSync>;
  unread: Record<string, UnreadCount[]>;
  weather: Weather | null;
  clockWeather: Record<string, ClockWeather>;
  onboardingDismissed: boolean;
}

export interface NoteMeta {
  title: string;
  start: number;
  end: number;
  allDay: boolean;
  sourceId: string;
  calendar?: string;
  projectId: string | null;
  attendees: string[];
  updated: number;
}

export interface Toast {
  id: number;
  text: string;
  kind: "info" | "error";
  action?: { label: string; run: () => void };
}
