// Texts made from events: a day's agenda, a mail link, meeting minutes.
import { nextDayStart, startOfDay } from "../i18n/dates";
import { formatDate, formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { Event } from "../model/records";

/** The attendee pattern of the editor: something, "@", something, ".", something. */
export const emailPattern = /^[^\s]+@[^\s]+\.[^\s]+$/;

/** The pieces of a guest text that look like e-mail addresses. */
export function splitAddresses(text: string): string[] {
  return text.split(/[,;\s]+/).filter((piece) => emailPattern.test(piece));
}

/** The day's agenda: all-day events first, then by start; declined events left out. */
export function agendaText(day: number, visible: readonly Event[]): string {
  const dayStart = startOfDay(day);
  const dayEnd = nextDayStart(dayStart);
  const events = visible
    .filter((event) => event.start < dayEnd && event.end > dayStart && event.myStatus !== "declined")
    .sort((a, b) => Number(b.allDay) - Number(a.allDay) || a.start - b.start);
  const lines = [`${translate("agenda.of")} ${formatDate(dayStart, { weekday: "long", day: "numeric", month: "long" })}`, ""];
  if (events.length === 0) lines.push(translate("panel.nothingToday"));
  for (const event of events) {
    const time = event.allDay
      ? translate("view.allDay")
      : formatTimeRange(Math.max(event.start, dayStart), Math.min(event.end, dayEnd));
    let line = `${time}  ${event.title || translate("ev.untitled")}`;
    if (event.meetingProvider) line += ` (${event.meetingProvider})`;
    else if (event.location) line += ` (${event.location})`;
    lines.push(line);
  }
  return lines.join("\n");
}

export const mailBodyLimit = 1600;

/** The first `limit` UTF-16 units, one fewer when the cut would split a surrogate pair. */
function cutAtCodePoint(text: string, limit: number): string {
  const code = text.charCodeAt(limit - 1);
  return text.slice(0, code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit);
}

/** A "mailto:" link; "," and "@" stay readable. */
export function mailtoLink(addresses: readonly string[], subject: string, body: string): string {
  const text = body.length > mailBodyLimit ? `${cutAtCodePoint(body, mailBodyLimit)}…` : body;
  const to = addresses.map((address) => address.trim()).filter((address) => emailPattern.test(address));
  const encodedTo = encodeURIComponent(to.join(",")).replace(/%2C/gi, ",").replace(/%40/gi, "@");
  return `mailto:${encodedTo}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(text)}`;
}

export interface MinutesMeta {
  project?: string;
  calendar?: string;
  attendees?: readonly string[];
}

export interface MinutesWhen {
  date: string;
  time?: string;
}

/** Meeting minutes in Markdown. */
export function minutesMarkdown(event: Pick<Event, "title">, note: string, meta: MinutesMeta, when: MinutesWhen): string {
  const field = (label: string, value: string) => `**${label}:** ${value}`;
  const lines = [`# ${event.title || translate("ev.untitled")}`, ""];
  lines.push(field(translate("notes.date"), when.time ? `${when.date}, ${when.time}` : when.date));
  if (meta.project) lines.push(field(translate("ev.project"), meta.project));
  if (meta.calendar) lines.push(field(translate("ev.calendar"), meta.calendar));
  if (meta.attendees && meta.attendees.length > 0) lines.push(field(translate("notes.attendees"), meta.attendees.join(", ")));
  lines.push("", note.trim(), "");
  return lines.join("\n");
}
