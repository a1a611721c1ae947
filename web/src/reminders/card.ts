// What one card of the reminder page shows, and the window height it needs.
import { formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import { reminderWhen } from "./texts";
import type { ActiveReminder } from "./types";

export const snoozeMinutes = [1, 5, 10, 15, 30] as const;
/** "Until it starts" is offered only while the start is further away than this. */
export const untilStartMargin = 120_000;

export interface SnoozeChoice {
  minutes: number;
  label: string;
}

export function snoozeChoices(start: number, now: number): SnoozeChoice[] {
  const choices: SnoozeChoice[] = snoozeMinutes.map((n) => ({ minutes: n, label: translate("rem.snoozeN", { n }) }));
  if (start - now > untilStartMargin) choices.push({ minutes: -1, label: translate("rem.untilStart") });
  return choices;
}

const webLink = /^https?:/i;

/** Provider, location (unless it is a web link) and calendar, the present ones joined by ", ". */
export function detailLine(reminder: ActiveReminder): string {
  const location = reminder.location && !webLink.test(reminder.location) ? reminder.location : undefined;
  return [reminder.meetingProvider, location, reminder.calendarName].filter(Boolean).join(", ");
}

export function cardTimes(reminder: ActiveReminder, now: number): { when: string; range: string } {
  if (reminder.allDay) return { when: translate("view.allDay"), range: "" };
  return { when: reminderWhen(reminder.start, now), range: formatTimeRange(reminder.start, reminder.end) };
}

/** The height asked of the window: header (38 without one), list and footer, plus the 2 px frame. */
export function fitHeight(header: number | undefined, list: number, footer: number | undefined): number {
  return Math.ceil((header ?? 38) + list + (footer ?? 0) + 2);
}
