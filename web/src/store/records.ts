// Record shapes kept in the store and its documents. Records owned by later
// features (bookmarks, shares, drafts, active reminders) stay opaque JSON here.

export type JsonRecord = Readonly<Record<string, unknown>>;
export type Bookmark = JsonRecord;
export type ShareRecord = JsonRecord;
export type ShareDraft = JsonRecord;
export type EventDraft = JsonRecord;
export type ActiveReminder = JsonRecord;

export type SourceKind = "local" | "holidays" | "ics" | "google" | "microsoft" | "outlook";

export interface SourceCalendar {
  id: string;
  name: string;
  color: string;
  enabled: boolean;
  canEdit?: boolean;
  primary?: boolean;
  defaultReminders?: number[];
}

export interface Source {
  id: string;
  kind: SourceKind;
  name: string;
  email?: string;
  color: string;
  enabled: boolean;
  url?: string;
  country?: string;
  accountId?: string;
  calendars?: SourceCalendar[];
  countsAsBusy?: boolean;
  reminders?: boolean;
  refreshMinutes?: number;
  autostart?: boolean;
}

export interface Attendee {
  email?: string;
  name?: string;
  status?: string;
  organizer?: boolean;
}

/** A normalised event; only the fields the store itself reads are spelled out. */
export interface Event {
  id: string;
  uid: string;
  sourceId: string;
  calendarId?: string;
  title: string;
  start: number;
  end: number;
  allDay: boolean;
  startDate?: string;
  endDate?: string;
  attendees?: Attendee[];
  [field: string]: unknown;
}

export interface Project {
  id: string;
  name: string;
  client?: string;
  color: string;
  keywords: string[];
  calendars: string[];
  billable: boolean;
  rate?: number;
  archived?: boolean;
}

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
