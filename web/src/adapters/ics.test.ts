import { readFileSync } from "node:fs";
import ICAL from "ical.js";
import { describe, expect, it, vi } from "vitest";
import { addDays, DAY, dateKey, HOUR, parseDateKey } from "../i18n/dates";
import type { Event } from "../model/records";
import { fnvHash } from "../model/text";
import { fetchIcs, mapIcsEvent, parseIcs } from "./ics";

const source = { id: "ics-1" };
const wideFrom = new Date(2024, 0, 1).getTime();
const wideTo = new Date(2027, 0, 1).getTime();

/** A calendar of the given lines; each VEVENT is given as its inner lines. */
function calendar(head: string[], ...events: string[][]): string {
  const body = events.flatMap((lines) => ["BEGIN:VEVENT", ...lines, "END:VEVENT"]);
  return ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//EN", ...head, ...body, "END:VCALENDAR", ""].join("\r\n");
}

function feed(...events: string[][]): string {
  return calendar([], ...events);
}

function parse(text: string, from = wideFrom, to = wideTo, mine: string[] = []): Event[] {
  return parseIcs(text, source, from, to, mine).sort((a, b) => a.start - b.start);
}

function only(text: string, mine: string[] = []): Event {
  const events = parse(text, wideFrom, wideTo, mine);
  expect(events).toHaveLength(1);
  return events[0]!;
}

function fixture(name: string): string {
  return readFileSync(new URL(`./fixtures/${name}`, import.meta.url), "utf8");
}

/** A VTIMEZONE with a fixed offset, written as ±HHMM. */
function fixedZone(tzid: string, offset: string): string[] {
  return [
    "BEGIN:VTIMEZONE",
    `TZID:${tzid}`,
    "BEGIN:STANDARD",
    "DTSTART:19700101T000000",
    `TZOFFSETFROM:${offset}`,
    `TZOFFSETTO:${offset}`,
    "END:STANDARD",
    "END:VTIMEZONE",
  ];
}

/** Local midnight of the first day of the year whose length is not 24 hours, with that length; else a plain day. */
function clockChangeDay(year: number, longer: boolean): { day: number; length: number } {
  for (let day = new Date(year, 0, 1).getTime(); new Date(day).getFullYear() === year; day = addDays(day, 1)) {
    const length = parseDateKey(dateKey(addDays(day, 1))) - day;
    if (longer ? length > DAY : length < DAY) return { day, length };
  }
  return { day: new Date(year, 5, 1).getTime(), length: DAY };
}

describe("fetchIcs", () => {
  it.each([
    [401, "Acesso negado ao calendário (o link pode ter expirado)"],
    [403, "Acesso negado ao calendário (o link pode ter expirado)"],
    [404, "Calendário não encontrado (404)"],
    [410, "O servidor respondeu 410"],
    [500, "O servidor respondeu 500"],
  ])("fails on %i", async (status, message) => {
    await expect(fetchIcs("https://x.pt/c.ics", async () => ({ status, body: "BEGIN:VCALENDAR" }))).rejects.toThrow(message);
  });

  it("answers the body of any other status and asks for the given address", async () => {
    const request = vi.fn(async () => ({ status: 200, body: "BEGIN:VCALENDAR" }));
    expect(await fetchIcs("webcal://x.pt/c.ics", request)).toBe("BEGIN:VCALENDAR");
    expect(request).toHaveBeenCalledWith("webcal://x.pt/c.ics");
  });
});

describe("parseIcs", () => {
  it("refuses a text that is no calendar", () => {
    expect(() => parseIcs("<html>login</html>", source, 0, 1)).toThrow("O endereço não devolveu um calendário ICS válido");
  });

  it("gives ids and uids by the UID and start, or by the summary without a UID", () => {
    const [withUid, withoutUid] = parse(
      feed(
        ["UID:abc@x", "DTSTART:20250310T090000Z", "DTEND:20250310T100000Z", "SUMMARY:  Reunião  "],
        ["DTSTART:20250311T090000Z", "SUMMARY:Sem uid"],
      ),
    );
    const start = Date.UTC(2025, 2, 10, 9);
    expect(withUid).toMatchObject({ id: `ics-1:${fnvHash("abc@x")}:${start}`, uid: "abc@x", sourceId: "ics-1", title: "Reunião" });
    expect(withUid).toMatchObject({ end: start + HOUR, allDay: false, recurring: false, status: "confirmed", kind: "event" });
    const second = Date.UTC(2025, 2, 11, 9);
    expect(withoutUid).toMatchObject({ uid: fnvHash(`Sem uid${second}`), start: second, end: second });
  });

  describe("times", () => {
    it.each([
      ["a Windows zone name without VTIMEZONE, in Berlin", [], "DTSTART;TZID=W. Europe Standard Time:20250310T090000", Date.UTC(2025, 2, 10, 8)],
      ["an IANA ending of a prefixed TZID, in Lisbon", [], "DTSTART;TZID=/20070129_1/Europe/Lisbon:20250710T090000", Date.UTC(2025, 6, 10, 8)],
      ["a floating time in the calendar's zone", ["X-WR-TIMEZONE:America/New_York"], "DTSTART:20250310T090000", Date.UTC(2025, 2, 10, 13)],
      ["a TZID the feed defines", fixedZone("Custom", "+0530"), "DTSTART;TZID=Custom:20250310T090000", Date.UTC(2025, 2, 10, 3, 30)],
      ["UTC over the calendar's zone", ["X-WR-TIMEZONE:Asia/Tokyo"], "DTSTART:20250310T090000Z", Date.UTC(2025, 2, 10, 9)],
      ["a floating time without any zone, on the local calendar", [], "DTSTART:20250310T090000", new Date(2025, 2, 10, 9).getTime()],
    ])("%s", (_, head, line, expected) => {
      const event = only(calendar(head, ["UID:a", line]));
      expect(event.start).toBe(expected);
    });

    it("reads each calendar of a text with its own zone definitions and X-WR-TIMEZONE", () => {
      const text = [
        calendar([...fixedZone("Office", "+0200")], ["UID:a", "DTSTART;TZID=Office:20250310T090000"]),
        calendar([...fixedZone("Office", "-0300"), "X-WR-TIMEZONE:Asia/Tokyo"], ["UID:b", "DTSTART;TZID=Office:20250310T090000"], ["UID:c", "DTSTART:20250310T090000"]),
        calendar([], ["UID:d", "DTSTART;TZID=Office:20250310T090000"]),
      ].join("");
      const byUid = Object.fromEntries(parse(text).map((event) => [event.uid, event.start]));
      expect(byUid).toEqual({
        a: Date.UTC(2025, 2, 10, 7),
        b: Date.UTC(2025, 2, 10, 12),
        c: Date.UTC(2025, 2, 10, 0),
        // Not defined in its own calendar: the name is no zone, so local wall time.
        d: new Date(2025, 2, 10, 9).getTime(),
      });
    });

    it("reads DTEND without a TZID of its own in the calendar's zone, and an end by DURATION in DTSTART's", () => {
      const head = ["X-WR-TIMEZONE:America/New_York"];
      const ownEnd = only(calendar(head, ["UID:a", "DTSTART;TZID=Europe/Berlin:20250310T090000", "DTEND:20250310T100000"]));
      expect([ownEnd.start, ownEnd.end]).toEqual([Date.UTC(2025, 2, 10, 8), Date.UTC(2025, 2, 10, 14)]);
      const byDuration = only(calendar(head, ["UID:b", "DTSTART;TZID=Europe/Berlin:20250310T090000", "DURATION:PT90M"]));
      expect(byDuration.end).toBe(Date.UTC(2025, 2, 10, 9, 30));
    });

    it("never ends a timed event before its start", () => {
      const event = only(feed(["UID:a", "DTSTART:20250310T090000Z", "DTEND:20250310T080000Z"]));
      expect(event.end).toBe(event.start);
    });

    it("gives an all-day event without DTEND one day", () => {
      const event = only(feed(["UID:a", "DTSTART;VALUE=DATE:20250310"]));
      expect(event).toMatchObject({ allDay: true, startDate: "2025-03-10", endDate: "2025-03-11" });
      expect([event.start, event.end]).toEqual([new Date(2025, 2, 10).getTime(), new Date(2025, 2, 11).getTime()]);
      expect(event.busy).toBe(false);
    });

    it.each([
      ["the clocks go back", true],
      ["the clocks go forward", false],
    ])("ends an all-day event whose end is not after its start at the next midnight on the day %s", (_, longer) => {
      const { day, length } = clockChangeDay(2025, longer);
      const key = dateKey(day);
      const next = dateKey(addDays(day, 1));
      const event = only(feed(["UID:a", `DTSTART;VALUE=DATE:${key.replace(/-/g, "")}`, `DTEND;VALUE=DATE:${key.replace(/-/g, "")}`]));
      expect(event).toMatchObject({ start: day, end: parseDateKey(next), startDate: key, endDate: next });
      expect(event.end - event.start).toBe(length);
    });

    it("keeps events that overlap the range and drops the others", () => {
      const from = Date.UTC(2025, 2, 10, 12);
      const to = Date.UTC(2025, 2, 12, 12);
      const text = feed(
        ["UID:before", "DTSTART:20250310T090000Z", "DTEND:20250310T110000Z"],
        ["UID:across", "DTSTART:20250310T110000Z", "DTEND:20250310T130000Z"],
        ["UID:inside", "DTSTART:20250311T090000Z"],
        ["UID:after", "DTSTART:20250312T130000Z"],
      );
      expect(parse(text, from, to).map((event) => event.uid)).toEqual(["across", "inside"]);
    });
  });

  describe("recurrence", () => {
    const weekly = (uid: string, title: string) => [
      `UID:${uid}`,
      "DTSTART:20250303T090000Z",
      "DTEND:20250303T100000Z",
      "RRULE:FREQ=WEEKLY;COUNT=4",
      `SUMMARY:${title}`,
    ];
    const moved = (uid: string) => [
      `UID:${uid}`,
      "RECURRENCE-ID:20250310T090000Z",
      "DTSTART:20250310T140000Z",
      "DTEND:20250310T150000Z",
      "SUMMARY:Movida",
    ];

    it("gives the moved time and fields for the moved week and the rule's time for the others", () => {
      const events = parse(feed(weekly("s", "Semanal"), moved("s")));
      expect(events.map((event) => [new Date(event.start).toISOString(), event.title])).toEqual([
        ["2025-03-03T09:00:00.000Z", "Semanal"],
        ["2025-03-10T14:00:00.000Z", "Movida"],
        ["2025-03-17T09:00:00.000Z", "Semanal"],
        ["2025-03-24T09:00:00.000Z", "Semanal"],
      ]);
      for (const event of events) expect(event).toMatchObject({ uid: "s", recurring: true, id: `ics-1:${fnvHash("s")}:${event.start}` });
      expect(events[1]!.end - events[1]!.start).toBe(HOUR);
    });

    it("relates an exception only to the series of its own UID", () => {
      const events = parse(feed(weekly("a", "A"), weekly("b", "B"), moved("a")));
      const march10 = events.filter((event) => new Date(event.start).toISOString().startsWith("2025-03-10"));
      expect(march10.map((event) => [event.title, new Date(event.start).toISOString()]).sort()).toEqual([
        ["B", "2025-03-10T09:00:00.000Z"],
        ["Movida", "2025-03-10T14:00:00.000Z"],
      ]);
      expect(events).toHaveLength(8);
    });

    it("shows an exception without its master as a single recurring event, and drops a cancelled occurrence", () => {
      const orphan = only(feed(moved("alone")));
      expect(orphan).toMatchObject({ uid: "alone", recurring: true, start: Date.UTC(2025, 2, 10, 14) });
      const cancelled = [...moved("s"), "STATUS:CANCELLED"];
      expect(parse(feed(weekly("s", "Semanal"), cancelled))).toHaveLength(3);
    });

    it("expands only within the window, with EXDATE and occurrences that began before it", () => {
      const text = feed([
        "UID:d",
        "DTSTART:20250101T230000Z",
        "DTEND:20250102T010000Z",
        "RRULE:FREQ=DAILY",
        "EXDATE:20250302T230000Z",
      ]);
      const from = Date.UTC(2025, 2, 2, 0, 30);
      const to = Date.UTC(2025, 2, 4, 0);
      expect(parse(text, from, to).map((event) => new Date(event.start).toISOString())).toEqual([
        "2025-03-01T23:00:00.000Z",
        "2025-03-03T23:00:00.000Z",
      ]);
    });

    it("keys a series without UID by its summary and repeats an all-day series by dates", () => {
      const { day } = clockChangeDay(2025, true);
      const startKey = dateKey(addDays(day, -1));
      const events = parse(feed([`DTSTART;VALUE=DATE:${startKey.replace(/-/g, "")}`, "RRULE:FREQ=DAILY;COUNT=3", "SUMMARY:Turno"]));
      expect(events.map((event) => [event.startDate, event.endDate])).toEqual([0, 1, 2].map((n) => [
        dateKey(addDays(parseDateKey(startKey), n)),
        dateKey(addDays(parseDateKey(startKey), n + 1)),
      ]));
      for (const event of events) {
        expect(event.uid).toBe(fnvHash("Turno"));
        expect(event.end).toBe(parseDateKey(event.endDate!));
      }
    });

    it("keeps a series' wall-clock time in its zone across a clock change", () => {
      const events = parse(feed(["UID:w", "DTSTART;TZID=Europe/Lisbon:20250324T090000", "RRULE:FREQ=WEEKLY;COUNT=2"]));
      expect(events.map((event) => event.start)).toEqual([Date.UTC(2025, 2, 24, 9), Date.UTC(2025, 2, 31, 8)]);
    });
  });

  it("passes over a VEVENT whose start cannot be read, or that has none", () => {
    const events = parse(feed(["UID:bad", "DTSTART:garbage"], ["UID:none", "SUMMARY:x"], ["UID:ok", "DTSTART:20250310T090000Z"]));
    expect(events.map((event) => event.uid)).toEqual(["ok"]);
  });

  it("drops only a master whose expansion fails", () => {
    const events = parse(feed(["UID:bad", "DTSTART:20250310T090000Z", "RRULE:FREQ=WEEKLY;UNTIL=garbage"], ["UID:ok", "DTSTART:20250310T090000Z"]));
    expect(events.map((event) => event.uid)).toEqual(["ok"]);
  });
});

describe("mapIcsEvent", () => {
  const start = ["UID:m", "DTSTART:20250310T090000Z", "DTEND:20250310T100000Z"];
  const allDay = ["UID:m", "DTSTART;VALUE=DATE:20250310"];

  it.each([
    ["a timed event", start, [], true],
    ["TRANSP TRANSPARENT", start, ["TRANSP:TRANSPARENT"], false],
    ["busy status FREE without TRANSP", start, ["X-MICROSOFT-CDO-BUSYSTATUS:FREE"], false],
    ["busy status WORKINGELSEWHERE", start, ["X-MICROSOFT-CDO-BUSYSTATUS:WORKINGELSEWHERE"], false],
    ["busy status BUSY over TRANSPARENT", start, ["TRANSP:TRANSPARENT", "X-MICROSOFT-CDO-BUSYSTATUS:BUSY"], true],
    ["busy status TENTATIVE over TRANSPARENT", start, ["TRANSP:TRANSPARENT", "X-MICROSOFT-CDO-BUSYSTATUS:TENTATIVE"], true],
    ["an all-day event", allDay, [], false],
    ["an all-day event with TRANSP OPAQUE", allDay, ["TRANSP:OPAQUE"], true],
    ["an all-day event with busy status BUSY", allDay, ["X-MICROSOFT-CDO-BUSYSTATUS:BUSY"], true],
    ["an all-day event with busy status OOF", allDay, ["X-MICROSOFT-CDO-BUSYSTATUS:OOF"], true],
    ["an all-day event with busy status TENTATIVE", allDay, ["X-MICROSOFT-CDO-BUSYSTATUS:TENTATIVE"], false],
  ])("busy for %s", (_, base, extra, busy) => {
    expect(only(feed([...base, ...extra])).busy).toBe(busy);
  });

  it("marks out of office and tentative events", () => {
    expect(only(feed([...start, "X-MICROSOFT-CDO-BUSYSTATUS:OOF"])).kind).toBe("ooo");
    expect(only(feed([...start, "STATUS:TENTATIVE"])).status).toBe("tentative");
    expect(parse(feed([...start, "STATUS:CANCELLED"]))).toEqual([]);
  });

  it("takes reminders from duration triggers of zero or less only", () => {
    const alarm = (trigger: string) => ["BEGIN:VALARM", "ACTION:DISPLAY", trigger, "END:VALARM"];
    const event = only(
      feed([
        ...start,
        ...alarm("TRIGGER:-PT15M"),
        ...alarm("TRIGGER:PT5M"),
        ...alarm("TRIGGER;VALUE=DATE-TIME:20250310T083000Z"),
        ...alarm("TRIGGER:PT0S"),
        ...alarm("TRIGGER:-P1D"),
      ]),
    );
    expect(event.reminders).toEqual([15, 0, 1440]);
    expect(only(feed([...start, ...alarm("TRIGGER:PT5M")])).reminders).toBeUndefined();
  });

  it("reads categories as the library gives them", () => {
    const event = only(feed([...start, "CATEGORIES:Cliente\\, Lda,Interno", "CATEGORIES:", "CATEGORIES:Viagem"]));
    expect(event.categories).toEqual(["Cliente, Lda", "Interno", "Viagem"]);
  });

  it("reads attendees, the organiser and my part in any case", () => {
    const lines = [
      ...start,
      "ORGANIZER;CN=Ana Silva:MAILTO:Ana@Empresa.pt",
      "ATTENDEE;CN=Ana Silva;PARTSTAT=ACCEPTED:mailto:ana@empresa.PT",
      "ATTENDEE;CN=Maria;PARTSTAT=TENTATIVE:mailto:Maria@Empresa.PT",
      "ATTENDEE;PARTSTAT=DELEGATED:mailto:rui@x.pt",
      "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:joao@x.pt",
    ];
    const event = only(feed(lines), ["maria@empresa.pt"]);
    expect(event.organizer).toBe("Ana Silva");
    expect(event.attendees).toEqual([
      { email: "ana@empresa.PT", name: "Ana Silva", status: "accepted", organizer: true },
      { email: "Maria@Empresa.PT", name: "Maria", status: "tentative" },
      { email: "rui@x.pt" },
      { email: "joao@x.pt", status: "needsAction" },
    ]);
    expect(event.myStatus).toBe("tentative");
    expect(only(feed(lines), ["ana@empresa.pt"]).myStatus).toBe("organizer");
    expect(only(feed(lines), ["rui@x.pt"]).myStatus).toBeUndefined();
    expect(only(feed([...start, "ORGANIZER:mailto:ana@empresa.pt"])).organizer).toBe("ana@empresa.pt");
  });

  it.each([
    [
      "the Teams property first",
      ["X-MICROSOFT-SKYPETEAMSMEETINGURL:https://teams.microsoft.com/l/meetup-join/1", "X-GOOGLE-CONFERENCE:https://meet.google.com/abc-defg-hij"],
      { meetingUrl: "https://teams.microsoft.com/l/meetup-join/1", meetingProvider: "Teams" },
    ],
    ["the Google conference", ["X-GOOGLE-CONFERENCE:https://meet.google.com/abc-defg-hij"], { meetingUrl: "https://meet.google.com/abc-defg-hij", meetingProvider: "Google Meet" }],
    [
      "a link in the description over URL, which is then no web link",
      ["DESCRIPTION:Entrar: https://zoom.us/j/123", "URL:https://cal.example/e/1"],
      { meetingUrl: "https://zoom.us/j/123", meetingProvider: "Zoom" },
    ],
    ["a location that is a link", ["LOCATION: https://sala.example/42 "], { meetingUrl: "https://sala.example/42", meetingProvider: "sala.example", location: "https://sala.example/42" }],
    ["only URL: the web link", ["URL:https://cal.example/e/1", "X-MICROSOFT-SKYPETEAMSMEETINGURL:http://insecure"], { webLink: "https://cal.example/e/1" }],
  ])("meeting link: %s", (_, extra, expected) => {
    const event = only(feed([...start, ...extra]));
    expect(event).toMatchObject(expected);
    // A meeting link and a web link never come together.
    expect(event.meetingUrl === undefined || event.webLink === undefined).toBe(true);
  });

  it("maps a component directly with the given identity and times", () => {
    const component = new ICAL.Component(ICAL.parse(feed([...start, "SUMMARY:Direto", "DESCRIPTION:linha 1\\nlinha 2"])) as unknown[]);
    const vevent = component.getFirstSubcomponent("vevent")!;
    const base = { id: "x:1", uid: "u", sourceId: "x", start: 1, end: 2, allDay: false, recurring: false };
    expect(mapIcsEvent(vevent, base, [])).toEqual({
      ...base,
      title: "Direto",
      description: "linha 1\nlinha 2",
      status: "confirmed",
      busy: true,
      kind: "event",
    });
  });
});

describe("real exports", () => {
  it("Exchange: its own VTIMEZONE, EXDATE and UNTIL across the clock change, Teams and an all-day absence", () => {
    const events = parse(fixture("exchange.ics"));
    const series = events.filter((event) => event.title === "Reunião semanal");
    expect(series.map((event) => new Date(event.start).toISOString())).toEqual([
      "2025-03-17T09:00:00.000Z",
      "2025-03-24T09:00:00.000Z",
      "2025-03-31T08:00:00.000Z",
      "2025-04-14T08:00:00.000Z",
      "2025-04-21T08:00:00.000Z",
      "2025-04-28T08:00:00.000Z",
    ]);
    expect(series[0]).toMatchObject({ end: Date.UTC(2025, 2, 17, 9, 30), meetingProvider: "Teams", reminders: [15], busy: true, recurring: true });
    expect(series[0]!.description).toContain("Meeting ID: 123 456 789");
    const away = events.find((event) => event.title === "Férias")!;
    expect(away).toMatchObject({ allDay: true, startDate: "2025-04-14", endDate: "2025-04-19", busy: true, kind: "ooo" });
  });

  it("Google: an exception before its master, the conference link and my part", () => {
    const events = parse(fixture("google.ics"), wideFrom, wideTo, ["maria@empresa.pt"]);
    expect(events.map((event) => [new Date(event.start).toISOString(), event.title])).toEqual([
      ["2025-03-19T10:00:00.000Z", "Revisão de sprint"],
      ["2025-03-26T10:00:00.000Z", "Revisão de sprint"],
      ["2025-04-02T13:00:00.000Z", "Revisão de sprint (adiada)"],
      ["2025-04-09T09:00:00.000Z", "Revisão de sprint"],
      ["2025-04-16T09:00:00.000Z", "Revisão de sprint"],
      ["2025-04-23T09:00:00.000Z", "Revisão de sprint"],
    ]);
    expect(events[0]).toMatchObject({
      meetingUrl: "https://meet.google.com/abc-defg-hij",
      meetingProvider: "Google Meet",
      myStatus: "needsAction",
      organizer: "Ana Silva",
      reminders: [10],
    });
    expect(events[2]).toMatchObject({ location: "Sala 2", uid: "7kukuqrfedlm2f9t0vvdk1a2b3@google.com" });
    expect(events[2]!.description).toBeUndefined();
  });

  it("Apple: floating times on the local calendar and a yearly all-day birthday", () => {
    const events = parse(fixture("apple.ics"));
    const lunch = events.find((event) => event.title === "Almoço de família")!;
    expect([lunch.start, lunch.end]).toEqual([new Date(2025, 2, 15, 12, 30).getTime(), new Date(2025, 2, 15, 14).getTime()]);
    const swims = events.filter((event) => event.title === "Natação");
    expect(swims.map((event) => event.start)).toEqual([3, 10, 17, 24, 31, 38].map((day) => new Date(2025, 2, day, 18, 30).getTime()));
    expect(swims.every((event) => event.end - event.start === HOUR && event.reminders?.[0] === 30)).toBe(true);
    const birthdays = events.filter((event) => event.title === "Aniversário da Rita").map((event) => event.startDate);
    expect(birthdays).toEqual(["2025-04-02", "2026-04-02"]);
  });
});
