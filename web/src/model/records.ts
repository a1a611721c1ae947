// The records every calendar is reduced to, whatever its provider.
// Instants are epoch milliseconds; all-day items also carry local dates
// (YYYY-MM-DD) with an exclusive end.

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

export type AttendeeStatus = "accepted" | "declined" | "tentative" | "needsAction" | "organizer" | "none";

export interface Attendee {
  email?: string;
  name?: string;
  status?: AttendeeStatus | string;
  organizer?: boolean;
}

export type EventKind = "event" | "ooo" | "focus" | "holiday";
export type MyStatus = "organizer" | "accepted" | "tentative" | "declined" | "needsAction" | "none";
export type RsvpAnswer = "accepted" | "tentative" | "declined";

export type Frequency = "daily" | "weekly" | "monthly" | "yearly";

/** Repetition rule of a local series master. */
export interface LocalRecurrence {
  freq: Frequency;
  interval?: number;
  /** Weekly only: 0 Sunday to 6 Saturday. */
  byDay?: number[];
  /** Last day of the series (YYYY-MM-DD), inclusive. */
  until?: string;
  count?: number;
  /** Starts of occurrences that were deleted or detached. */
  exdates?: number[];
}

/** A normalised event. */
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
  location?: string;
  description?: string;
  meetingUrl?: string;
  meetingProvider?: string;
  webLink?: string;
  organizer?: string;
  attendees?: Attendee[];
  status?: "confirmed" | "tentative" | "cancelled" | string;
  myStatus?: MyStatus | string;
  busy?: boolean;
  reminders?: number[];
  recurring?: boolean;
  categories?: string[];
  kind?: EventKind | string;
  remoteId?: string;
  canEdit?: boolean;
  canRespond?: boolean;
  color?: string;
  rrule?: LocalRecurrence;
  masterId?: string;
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

/** The editable fields of a draft, as they were when the draft was made from an event. */
export interface DraftOriginal {
  title: string;
  start: number;
  end: number;
  allDay: boolean;
  target: string;
  location: string;
  description: string;
  attendees: string;
  addMeeting: boolean;
  reminder: number | null;
  kind?: "focus";
  color?: string | null;
}

/** What the editor, quick add, duplicate and move hand to `saveDraft`. */
export interface EventDraft extends DraftOriginal {
  /** Absent: leave the assignment; null: automatic again; "": explicitly none; else a project id. */
  projectId?: string | null;
  id?: string;
  remoteId?: string;
  occurrence?: boolean;
  masterId?: string;
  occurrenceStart?: number;
  scope?: "occurrence" | "series";
  /** null: not recurring; absent: keep the stored rule. */
  repeat?: LocalRecurrence | null;
  original?: DraftOriginal;
}

export interface EditTarget {
  value: string;
  label: string;
  kind: SourceKind;
}
