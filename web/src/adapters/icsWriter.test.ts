import ICAL from "ical.js";
import { describe, expect, it } from "vitest";
import { addDays, DAY, dateKey, parseDateKey } from "../i18n/dates";
import { expandLocalSeries } from "../events/recurrence";
import { event } from "../model/records.fixture";
import type { Event } from "../model/records";
import { parseIcs } from "./ics";
import { icsEscape, icsFold, writeIcs } from "./icsWriter";

const stamp = Date.UTC(2025, 2, 1, 8, 5, 9);
const octets = (text: string) => new TextEncoder().encode(text).length;
const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

/** The unfolded content lines of an ICS text. */
function contentLines(text: string): string[] {
  return text.replace(/\r\n /g, "").split("\r\n").slice(0, -1);
}

function veventLines(text: string): string[] {
  const lines = contentLines(text);
  return lines.slice(lines.indexOf("BEGIN:VEVENT"), lines.lastIndexOf("END:VEVENT") + 1);
}

/** Local midnight of the first day of the year that is not 24 hours long, else a plain day. */
function clockChangeDay(year: number): number {
  for (let day = new Date(year, 0, 1).getTime(); new Date(day).getFullYear() === year; day = addDays(day, 1)) {
    if (parseDateKey(dateKey(addDays(day, 1))) - day !== DAY) return day;
  }
  return new Date(year, 5, 1).getTime();
}

describe("icsEscape", () => {
  it.each([
    ["a\\b", "a\\\\b"],
    ["a;b,c", "a\\;b\\,c"],
    ["1\r\n2\n3\r4", "1\\n2\\n3\\n4"],
    ["Reunião às 9h", "Reunião às 9h"],
  ])("%j", (text, escaped) => {
    expect(icsEscape(text)).toBe(escaped);
  });
});

describe("icsFold", () => {
  it("keeps a line of 75 octets and cuts a longer one at 75, then 74 after the space", () => {
    const ascii = "x".repeat(75);
    expect(icsFold(ascii)).toBe(ascii);
    const folded = icsFold("y".repeat(75 + 74 + 3)).split("\r\n");
    expect(folded.map((line) => line.length)).toEqual([75, 75, 4]);
    expect(folded.slice(1).every((line) => line.startsWith(" "))).toBe(true);
  });

  it("folds 100 characters with accents and an emoji into lines of at most 75 octets, read back equal", () => {
    const title = Array.from(`${"Reunião de coordenação 🎉 ".repeat(4)}ãéíõú`).slice(0, 99).join("") + "🎉";
    expect(Array.from(title)).toHaveLength(100);
    const line = `SUMMARY:${title}`;
    const folded = icsFold(line);
    const physical = folded.split("\r\n");
    expect(physical.length).toBeGreaterThan(1);
    for (const piece of physical) {
      expect(octets(piece)).toBeLessThanOrEqual(75);
      // No lone surrogate: each piece is valid text on its own.
      expect(piece).not.toMatch(loneSurrogate);
    }
    expect(folded.replace(/\r\n /g, "")).toBe(line);
    const text = writeIcs([event({ title })], "x", stamp);
    const vevent = new ICAL.Component(ICAL.parse(text) as unknown[]).getFirstSubcomponent("vevent")!;
    expect(vevent.getFirstPropertyValue("summary")).toBe(title);
  });
});

describe("writeIcs", () => {
  it("writes the calendar head, CR LF after every line and the same stamp on every event", () => {
    const text = writeIcs([event(), event()], "Agenda; da equipa", stamp);
    expect(text.endsWith("END:VCALENDAR\r\n")).toBe(true);
    expect(text.replace(/\r\n/g, "")).not.toMatch(/[\r\n]/);
    expect(contentLines(text).slice(0, 6)).toEqual([
      "BEGIN:VCALENDAR",
      "VERSION:2.0",
      "PRODID:-//orvalis//Calendario unificado//PT",
      "CALSCALE:GREGORIAN",
      "METHOD:PUBLISH",
      "X-WR-CALNAME:Agenda\\; da equipa",
    ]);
    expect(contentLines(text).filter((line) => line.startsWith("DTSTAMP:"))).toEqual(["DTSTAMP:20250301T080509Z", "DTSTAMP:20250301T080509Z"]);
  });

  it("writes a timed event in UTC with every field in order", () => {
    const start = Date.UTC(2025, 2, 14, 9, 30);
    const full = event({
      uid: "abc\r\n@x",
      title: "Revisão",
      start,
      end: start + 3_600_000,
      location: "Sala 1; piso 2",
      description: "Agenda",
      meetingUrl: "https://meet.google.com/abc-defg-hij\n",
      busy: false,
      status: "tentative",
      categories: ["Cliente, Lda", "Interno"],
      attendees: [{ email: "ana@x.pt", name: ' Ana "A" Silva\r\n' }, { name: "Sem endereço" }, { email: "rui@x.pt\r\n" }],
      reminders: [10.4, -5],
    });
    expect(veventLines(writeIcs([full], "x", stamp))).toEqual([
      "BEGIN:VEVENT",
      "UID:abc@x",
      "DTSTAMP:20250301T080509Z",
      "DTSTART:20250314T093000Z",
      "DTEND:20250314T103000Z",
      "SUMMARY:Revisão",
      "LOCATION:Sala 1\\; piso 2",
      "DESCRIPTION:Agenda\\n\\nhttps://meet.google.com/abc-defg-hij\\n",
      "URL:https://meet.google.com/abc-defg-hij",
      "TRANSP:TRANSPARENT",
      "STATUS:TENTATIVE",
      "CATEGORIES:Cliente\\, Lda,Interno",
      'ATTENDEE;CN="Ana  A  Silva":mailto:ana@x.pt',
      "ATTENDEE:mailto:rui@x.pt",
      "BEGIN:VALARM",
      "ACTION:DISPLAY",
      "DESCRIPTION:Revisão",
      "TRIGGER:-PT10M",
      "END:VALARM",
      "BEGIN:VALARM",
      "ACTION:DISPLAY",
      "DESCRIPTION:Revisão",
      "TRIGGER:-PT0M",
      "END:VALARM",
      "END:VEVENT",
    ]);
  });

  it("keeps the description alone when it holds the link, and names an untitled reminder", () => {
    const lines = veventLines(
      writeIcs([event({ title: "", description: "Entrar: https://zoom.us/j/1", meetingUrl: "https://zoom.us/j/1", reminders: [5] })], "x", stamp),
    );
    expect(lines).toContain("DESCRIPTION:Entrar: https://zoom.us/j/1");
    expect(lines).toContain("SUMMARY:");
    expect(lines).toContain("DESCRIPTION:Lembrete");
  });

  it("marks occurrences in their UID and writes all-day events by local dates", () => {
    const start = new Date(2025, 2, 14, 10).getTime();
    const occurrence = event({ uid: "m", masterId: "local:m", start, end: start + 1, rrule: { freq: "daily" } });
    const recurring = event({ uid: "g", recurring: true, start, end: start + 1 });
    const allDay = event({ uid: "d", allDay: true, start: new Date(2025, 2, 14).getTime(), end: new Date(2025, 2, 16).getTime() });
    const lines = contentLines(writeIcs([occurrence, recurring, allDay], "x", stamp));
    const utc = new Date(start).toISOString().replace(/[-:]/g, "").replace(".000", "");
    expect(lines).toContain(`UID:m-${utc}`);
    expect(lines).toContain(`UID:g-${utc}`);
    expect(lines.filter((line) => line.startsWith("RRULE"))).toEqual([]);
    expect(lines).toContain("DTSTART;VALUE=DATE:20250314");
    expect(lines).toContain("DTEND;VALUE=DATE:20250316");
  });

  it("carries commas, semicolons, backslashes, line breaks and accents through to parseIcs", () => {
    const start = Date.UTC(2025, 2, 14, 9);
    const original = event({
      uid: "r,1;\\",
      title: "Ação; revisão, fase \\ 2",
      location: "Rua A, 1\r\nLisboa",
      description: "linha 1\r\nlinha 2\rlinha 3\nfim; até já, \\o/",
      categories: ["a,b", "c;d", "e\\f"],
      start,
      end: start + 1_800_000,
    });
    const [back] = parseIcs(writeIcs([original], "x", stamp), { id: "ics-x" }, start - DAY, start + DAY);
    expect(back).toMatchObject({
      uid: "r,1;\\",
      title: "Ação; revisão, fase \\ 2",
      location: "Rua A, 1\nLisboa",
      description: "linha 1\nlinha 2\nlinha 3\nfim; até já, \\o/",
      categories: ["a,b", "c;d", "e\\f"],
      start,
      end: start + 1_800_000,
    });
  });

  it("writes a weekly local series in local time, read back on the same days and clock times across a clock change", () => {
    const change = clockChangeDay(2025);
    const first = addDays(change, -15);
    const start = new Date(first).setHours(9, 30, 0, 0);
    const excluded = addDays(start, 14);
    const master = event({
      id: "local:w",
      uid: "local:w",
      start,
      end: start + 3_600_000,
      rrule: { freq: "weekly", until: dateKey(addDays(start, 35)), exdates: [excluded] },
    });
    const text = writeIcs([master], "x", stamp);
    const lines = contentLines(text);
    expect(lines.find((line) => line.startsWith("DTSTART"))).toMatch(/^DTSTART:\d{8}T093000$/);
    expect(lines.find((line) => line.startsWith("RRULE"))).toMatch(/;UNTIL=\d{8}T235959$/);
    expect(lines.find((line) => line.startsWith("EXDATE"))).toMatch(/^EXDATE:\d{8}T093000$/);

    const from = addDays(first, -1);
    const to = addDays(first, 60);
    const expected = expandLocalSeries([master], from, to).map((occurrence) => [occurrence.start, occurrence.end]);
    expect(expected).toHaveLength(5);
    const back = parseIcs(text, { id: "local" }, from, to).map((occurrence: Event) => [occurrence.start, occurrence.end]);
    expect(back).toEqual(expected);
    for (const [occurrenceStart] of back) expect(new Date(occurrenceStart!).getHours() * 60 + new Date(occurrenceStart!).getMinutes()).toBe(570);
  });

  it("writes an all-day series with its until day and exdate as dates, read back on the same days", () => {
    const change = clockChangeDay(2025);
    const start = addDays(change, -2);
    const master = event({
      id: "local:d",
      uid: "local:d",
      allDay: true,
      start,
      end: addDays(start, 1),
      startDate: dateKey(start),
      endDate: dateKey(addDays(start, 1)),
      rrule: { freq: "daily", until: dateKey(addDays(start, 4)), exdates: [addDays(start, 2)] },
    });
    const text = writeIcs([master], "x", stamp);
    const lines = contentLines(text);
    expect(lines.find((line) => line.startsWith("RRULE"))).toBe(`RRULE:FREQ=DAILY;UNTIL=${dateKey(addDays(start, 4)).replace(/-/g, "")}`);
    expect(lines.find((line) => line.startsWith("EXDATE"))).toBe(`EXDATE;VALUE=DATE:${dateKey(addDays(start, 2)).replace(/-/g, "")}`);

    const from = addDays(start, -3);
    const to = addDays(start, 30);
    const days = (list: readonly Event[]) => list.map((e) => [e.startDate, e.endDate, e.start, e.end]);
    const expected = expandLocalSeries([master], from, to);
    expect(expected).toHaveLength(4);
    expect(days(parseIcs(text, { id: "local" }, from, to))).toEqual(days(expected));
  });

  it("keeps a count rule as it is", () => {
    const start = new Date(2025, 2, 3, 9).getTime();
    const lines = contentLines(writeIcs([event({ start, end: start + 1, rrule: { freq: "weekly", count: 3, byDay: [1, 3] } })], "x", stamp));
    expect(lines.find((line) => line.startsWith("RRULE"))).toBe("RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=3");
  });
});
