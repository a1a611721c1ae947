// Record shapes kept in the store and its documents. Records owned by later
// features (bookmarks) stay opaque JSON here; the event model's records are
// defined with the model.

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
export type { ActiveReminder } from "../reminders/types";

export type ShareType = "url" | "text" | "secret";

/** What the share dialog opens with; null in the store while no dialog is open. */
export interface ShareDraft {
  type: ShareType;
  content: string;
  label: string;
  projectId?: string | null;
  /** Addresses the link can be mailed to. */
  recipients?: string[];
}

/** The body of `vessora_share`; the keys are written in this order. */
export interface ShareRequest {
  share_type: ShareType;
  content: string;
  is_encrypted: boolean;
  burn_after_read: boolean;
  expires_in: number;
  max_accesses?: number;
  password?: string;
  notify_email?: string;
}

/** The fields of the service's answer that the page reads. */
export interface ShareResponse {
  url?: unknown;
  revoke_url?: unknown;
  expires_at?: unknown;
  is_encrypted?: unknown;
}

/** One entry of the share history ("shares.json", newest first). */
export interface ShareRecord {
  id: string;
  label: string;
  type: ShareType;
  /** The service's link, never with a key. */
  url: string;
  revokeUrl: string;
  created: number;
  expiresAt: string;
  encrypted: boolean;
  burnAfterRead: boolean;
  projectId: string | null;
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
