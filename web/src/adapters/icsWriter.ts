// ICS files for export. Single events are written in UTC; a local series is
// written in floating local time, so that its rule repeats on the wall clock
// (a UTC start with a rule would move every occurrence after a change of
// summer time).
import { dateKey, parseDateKey } from "../i18n/dates";
import { buildRrule } from "../events/recurrence";
import type { Event, LocalRecurrence } from "../model/records";

/** RFC 5545 TEXT escaping; every kind of line break becomes "\n". */
export function icsEscape(text: string): string {
  return text
    .replace(/\\/g, "\\\\")
    .replace(/;/g, "\\;")
    .replace(/,/g, "\\,")
    .replace(/\r\n|\r|\n/g, "\\n");
}

function utf8Length(codePoint: number): number {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  return 4;
}

/**
 * Folds a content line at 75 octets of UTF-8, the continuation lines at 74
 * after their leading space. Cuts fall between code points, so neither a
 * multi-byte character nor a surrogate pair is ever split.
 */
export function icsFold(line: string): string {
  // A UTF-16 unit is at most three octets: short lines need no count.
  if (line.length * 3 <= 75) return line;
  const pieces: string[] = [];
  let piece = "";
  let octets = 0;
  let limit = 75;
  for (const char of line) {
    const size = utf8Length(char.codePointAt(0)!);
    if (octets + size > limit) {
      pieces.push(piece);
      piece = "";
      octets = 0;
      limit = 74;
    }
    piece += char;
    octets += size;
  }
  pieces.push(piece);
  return pieces.join("\r\n ");
}

function pad(n: number, width = 2): string {
  return String(n).padStart(width, "0");
}

function utcForm(instant: number): string {
  const d = new Date(instant);
  return `${pad(d.getUTCFullYear(), 4)}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T${pad(d.getUTCHours())}${pad(d.getUTCMinutes())}${pad(d.getUTCSeconds())}Z`;
}

function localDateForm(instant: number): string {
  return dateKey(instant).replace(/-/g, "");
}

function floatingForm(instant: number): string {
  const d = new Date(instant);
  return `${localDateForm(instant)}T${pad(d.getHours())}${pad(d.getMinutes())}${pad(d.getSeconds())}`;
}

function withoutBreaks(text: string): string {
  return text.replace(/[\r\n]/g, "");
}

/** The rule with UNTIL in the same form as DTSTART: a date, or the local end of that day. */
function seriesRule(rule: LocalRecurrence, start: number, allDay: boolean): string {
  if (!rule.until) return buildRrule(rule, start);
  const day = dateKey(parseDateKey(rule.until)).replace(/-/g, "");
  const head = buildRrule({ ...rule, until: undefined, count: undefined }, start);
  return `${head};UNTIL=${allDay ? day : `${day}T235959`}`;
}

function eventLines(event: Event, stamp: string): string[] {
  const master = event.rrule !== undefined && event.rrule !== null && !event.masterId;
  const occurrence = Boolean(event.masterId) || (Boolean(event.recurring) && !event.rrule);
  const uid = icsEscape(withoutBreaks(event.uid || event.id));
  const lines = ["BEGIN:VEVENT", `UID:${uid}${occurrence ? `-${utcForm(event.start)}` : ""}`, `DTSTAMP:${stamp}`];
  if (event.allDay) {
    lines.push(`DTSTART;VALUE=DATE:${localDateForm(event.start)}`, `DTEND;VALUE=DATE:${localDateForm(event.end)}`);
  } else if (master) {
    lines.push(`DTSTART:${floatingForm(event.start)}`, `DTEND:${floatingForm(event.end)}`);
  } else {
    lines.push(`DTSTART:${utcForm(event.start)}`, `DTEND:${utcForm(event.end)}`);
  }
  if (master) {
    const rule = event.rrule!;
    lines.push(`RRULE:${seriesRule(rule, event.start, event.allDay)}`);
    for (const exdate of rule.exdates ?? []) {
      lines.push(event.allDay ? `EXDATE;VALUE=DATE:${localDateForm(exdate)}` : `EXDATE:${floatingForm(exdate)}`);
    }
  }
  lines.push(`SUMMARY:${icsEscape(event.title ?? "")}`);
  if (event.location) lines.push(`LOCATION:${icsEscape(event.location)}`);
  const link = event.meetingUrl ?? "";
  const description = event.description ?? "";
  const text = [description, link && !description.includes(link) ? link : ""].filter(Boolean).join("\n\n");
  if (text) lines.push(`DESCRIPTION:${icsEscape(text)}`);
  if (link) lines.push(`URL:${withoutBreaks(link)}`);
  if (event.busy === false) lines.push("TRANSP:TRANSPARENT");
  if (event.status === "tentative") lines.push("STATUS:TENTATIVE");
  if (event.categories && event.categories.length > 0) {
    lines.push(`CATEGORIES:${event.categories.map(icsEscape).join(",")}`);
  }
  for (const attendee of event.attendees ?? []) {
    const address = withoutBreaks(attendee.email ?? "");
    if (!address) continue;
    const name = (attendee.name ?? "").replace(/["\r\n]/g, " ").trim();
    lines.push(`ATTENDEE${name ? `;CN="${name}"` : ""}:mailto:${address}`);
  }
  for (const minutes of event.reminders ?? []) {
    lines.push(
      "BEGIN:VALARM",
      "ACTION:DISPLAY",
      `DESCRIPTION:${icsEscape(event.title || "Lembrete")}`,
      `TRIGGER:-PT${Math.max(0, Math.round(minutes))}M`,
      "END:VALARM",
    );
  }
  lines.push("END:VEVENT");
  return lines;
}

/** An ICS file of the events; `stamp` is the instant written on every DTSTAMP. */
export function writeIcs(events: readonly Event[], calendarName: string, stamp: number = Date.now()): string {
  const stampText = utcForm(stamp);
  const lines = [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//orvalis//Calendario unificado//PT",
    "CALSCALE:GREGORIAN",
    "METHOD:PUBLISH",
    `X-WR-CALNAME:${icsEscape(calendarName)}`,
  ];
  for (const event of events) lines.push(...eventLines(event, stampText));
  lines.push("END:VCALENDAR");
  return lines.map(icsFold).join("\r\n") + "\r\n";
}
