// Where the event actions reach the providers. The provider adapters, the
// Outlook actions and the synchronisation engine install themselves here; until
// one is installed, an action that needs it fails with the system's own text.
import type { Event, EventDraft, RsvpAnswer, Source, SourceCalendar } from "./records";

/** A Google or Microsoft adapter; `accountId` is the host's account id. */
export interface ProviderAdapter {
  /** The account's calendars; those already known keep their colour and their choice to show. */
  listCalendars(accountId: string, known: readonly SourceCalendar[]): Promise<SourceCalendar[]>;
  /** The calendar's events that overlap [from, to), instants in epoch ms. */
  listEvents(accountId: string, source: Source, calendar: SourceCalendar, from: number, to: number): Promise<Event[]>;
  /** Unread mail in the inbox; null when it cannot be known. Never fails. */
  unreadCount(accountId: string): Promise<number | null>;
  /** Answers the new event's iCalendar uid (else its provider id). */
  createEvent(accountId: string, calendarId: string, draft: EventDraft): Promise<string>;
  updateEvent(accountId: string, calendarId: string, eventId: string, draft: EventDraft): Promise<void>;
  /** `notify`: tell the guests (Google only). */
  removeEvent(accountId: string, calendarId: string, eventId: string, notify: boolean): Promise<void>;
  respond(accountId: string, calendarId: string, eventId: string, answer: RsvpAnswer): Promise<void>;
}

export type ProviderKind = "google" | "microsoft";
export type OutlookActionName = "accept" | "tentative" | "decline" | "open";
export type OutlookAction = (source: Source, event: Event, action: OutlookActionName) => Promise<void>;
/** One run of one source (forced by default), or a queued re-run. */
export type SyncSource = (sourceId: string, forced?: boolean) => Promise<void>;

export interface RemoteSeams {
  providers: Partial<Record<ProviderKind, ProviderAdapter>>;
  outlookAction?: OutlookAction;
  syncSource?: SyncSource;
}

/** The page's seams; filled by the adapters and the sync engine at start-up. */
export const remoteSeams: RemoteSeams = { providers: {} };

export function installRemoteSeams(patch: Partial<RemoteSeams>): void {
  if (patch.providers) remoteSeams.providers = { ...remoteSeams.providers, ...patch.providers };
  if (patch.outlookAction) remoteSeams.outlookAction = patch.outlookAction;
  if (patch.syncSource) remoteSeams.syncSource = patch.syncSource;
}

export function isProviderKind(kind: string | undefined): kind is ProviderKind {
  return kind === "google" || kind === "microsoft";
}
