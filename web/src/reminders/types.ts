// Records of the reminder engine and the reminder page.

/** One reminder being shown; one per event id. */
export interface ActiveReminder {
  eventId: string;
  title: string;
  start: number;
  end: number;
  allDay: boolean;
  color: string;
  meetingUrl?: string;
  meetingProvider?: string;
  location?: string;
  calendarName?: string;
  snoozedUntil?: number;
}

/** What the main page sends the reminder page. */
export interface ReminderUpdate {
  reminders: ActiveReminder[];
  dark: boolean;
  accent: string;
  lang: "pt" | "en";
  hour12: boolean;
}

export type ReminderActionName = "dismiss" | "dismissAll" | "snooze" | "join" | "open";

/** What the reminder page sends back; `minutes` −1 snoozes until the start. */
export interface ReminderAction {
  action: ReminderActionName;
  eventId?: string;
  minutes?: number;
}

/** "reminders.json": key → the instant it was marked. */
export type FiredReminders = Record<string, number>;
