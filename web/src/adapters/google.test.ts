import { afterEach, describe, expect, it, vi } from "vitest";
import { parseDateKey } from "../i18n/dates";
import { calendar, source } from "../model/records.fixture";
import type { EventDraft } from "../model/records";
import { localZone } from "../zones/zones";
import { loadAdapters, params, type ApiCall } from "./api.fixture";
import { mapGoogleEvent } from "./google";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const account = "google:eu@exemplo.pt";
const src = source({ id: "g-1" });
const team = calendar({ id: "team", canEdit: true, defaultReminders: [10, 30] });
const me = { email: "eu@exemplo.pt", self: true };

function item(over: Record<string, unknown> = {}) {
  return {
    kind: "calendar#event",
    id: "ev1",
    status: "confirmed",
    htmlLink: "https://www.google.com/calendar/event?eid=ZXYx",
    summary: "Revisão",
    start: { dateTime: "2025-03-10T10:00:00Z", timeZone: "Europe/Lisbon" },
    end: { dateTime: "2025-03-10T11:00:00Z", timeZone: "Europe/Lisbon" },
    iCalUID: "ev1@google.com",
    organizer: { email: "eu@exemplo.pt", self: true },
    reminders: { useDefault: true },
    eventType: "default",
    ...over,
  };
}

const map = (over: Record<string, unknown> = {}, cal = team) => mapGoogleEvent(item(over), src, cal)!;

function draft(over: Partial<EventDraft> = {}): EventDraft {
  const base = {
    title: "Revisão",
    start: Date.UTC(2025, 2, 10, 10),
    end: Date.UTC(2025, 2, 10, 11),
    allDay: false,
    target: "g-1/team",
    location: "Sala 2",
    description: "Notas",
    attendees: "",
    addMeeting: false,
    reminder: null,
  };
  return { ...base, id: "g-1:team:ev1", remoteId: "ev1", original: { ...base }, ...over };
}

const path = (call: ApiCall) => call.url.pathname;

describe("listCalendars", () => {
  it("reads every page, sending each token encoded, and keeps the known calendars' choices", async () => {
    const token = "a/b+c d";
    const { calls, google } = await loadAdapters((call) => {
      const page = call.url.searchParams.get("pageToken");
      if (page === null) {
        return {
          json: {
            items: [
              { id: "eu@exemplo.pt", summary: "Eu", backgroundColor: "#123456", primary: true, accessRole: "owner",
                defaultReminders: [{ method: "popup", minutes: 10 }, { method: "email", minutes: 60 }] },
              { id: "team#x@group.calendar.google.com", summary: "Equipa", summaryOverride: "A equipa", selected: true, accessRole: "writer" },
            ],
            nextPageToken: token,
          },
        };
      }
      if (page === token) return { json: { items: [{ id: "ro", summary: "Feriados", accessRole: "reader" }], nextPageToken: "2" } };
      return { json: { items: [{ id: "known", summary: "Outro", backgroundColor: "#abcdef", accessRole: "freeBusyReader", selected: true }] } };
    });
    const known = [calendar({ id: "known", color: "#111111", enabled: false })];
    const list = await google.googleAdapter.listCalendars(account, known);

    expect(calls.map((call) => [call.url.hostname, path(call), params(call)])).toEqual([
      ["www.googleapis.com", "/calendar/v3/users/me/calendarList", { maxResults: "250" }],
      ["www.googleapis.com", "/calendar/v3/users/me/calendarList", { maxResults: "250", pageToken: token }],
      ["www.googleapis.com", "/calendar/v3/users/me/calendarList", { maxResults: "250", pageToken: "2" }],
    ]);
    expect(calls.every((call) => call.accountId === account && call.method === "GET")).toBe(true);
    expect(list).toEqual([
      { id: "eu@exemplo.pt", name: "Eu", color: "#123456", enabled: true, canEdit: true, primary: true, defaultReminders: [10] },
      { id: "team#x@group.calendar.google.com", name: "A equipa", color: "#4F6BED", enabled: true, canEdit: true, primary: false, defaultReminders: [] },
      { id: "ro", name: "Feriados", color: "#4F6BED", enabled: false, canEdit: false, primary: false, defaultReminders: [] },
      { id: "known", name: "Outro", color: "#111111", enabled: false, canEdit: false, primary: false, defaultReminders: [] },
    ]);
  });
});

describe("listEvents", () => {
  const from = Date.UTC(2025, 0, 1);
  const to = Date.UTC(2025, 2, 1);
  const shared = calendar({ id: "team#x@group.calendar.google.com" });

  it("asks for single events in the window, the calendar id encoded in the path, pages until no token", async () => {
    const { calls, google } = await loadAdapters((_, index) =>
      index === 0
        ? { json: { items: [item(), item({ id: "gone", status: "cancelled" }), item({ id: "wl", eventType: "workingLocation" })], nextPageToken: "p/2+ x" } }
        : { json: { items: [item({ id: "ev2" })] } },
    );
    const events = await google.googleAdapter.listEvents(account, src, shared, from, to);
    expect(events.map((event) => event.id)).toEqual([
      "g-1:team#x@group.calendar.google.com:ev1",
      "g-1:team#x@group.calendar.google.com:ev2",
    ]);
    expect(calls).toHaveLength(2);
    expect(path(calls[0]!)).toBe("/calendar/v3/calendars/team%23x%40group.calendar.google.com/events");
    const query = {
      timeMin: "2025-01-01T00:00:00.000Z",
      timeMax: "2025-03-01T00:00:00.000Z",
      singleEvents: "true",
      orderBy: "startTime",
      maxResults: "2500",
      showDeleted: "false",
    };
    expect(params(calls[0]!)).toEqual(query);
    expect(params(calls[1]!)).toEqual({ ...query, pageToken: "p/2+ x" });
  });

  it("stops after 20 pages", async () => {
    const { calls, google } = await loadAdapters((_, index) => ({ json: { items: [item({ id: `e${index}` })], nextPageToken: `t${index}` } }));
    const events = await google.googleAdapter.listEvents(account, src, team, from, to);
    expect(calls).toHaveLength(20);
    expect(events).toHaveLength(20);
  });

  it("fails with the provider's message on a 403 answer", async () => {
    const { google } = await loadAdapters(() => ({
      status: 403,
      json: { error: { code: 403, message: "Calendar usage limits exceeded.", errors: [{ reason: "quotaExceeded" }] } },
    }));
    await expect(google.googleAdapter.listEvents(account, src, team, from, to)).rejects.toThrow(new Error("Calendar usage limits exceeded."));
  });
});

describe("mapGoogleEvent", () => {
  it("maps a timed invitation", () => {
    const event = map({
      id: "inst_20250310",
      recurringEventId: "series1",
      location: "Sala 2",
      description: "<p>Agenda<br>ponto 1</p>",
      organizer: { email: "ana@cliente.pt", displayName: "Ana" },
      attendees: [
        { email: "ana@cliente.pt", displayName: "Ana", organizer: true, responseStatus: "accepted" },
        { ...me, responseStatus: "tentative" },
        { email: "sala@recursos.pt", resource: true, responseStatus: "accepted" },
        { email: "rui@cliente.pt", responseStatus: "weird" },
      ],
      transparency: "transparent",
      status: "tentative",
      reminders: { useDefault: false, overrides: [{ method: "email", minutes: 60 }, { method: "popup", minutes: 5 }] },
      eventType: "outOfOffice",
    });
    expect(event).toMatchObject({
      id: "g-1:team:inst_20250310",
      uid: "series1",
      sourceId: "g-1",
      calendarId: "team",
      title: "Revisão",
      allDay: false,
      start: Date.UTC(2025, 2, 10, 10),
      end: Date.UTC(2025, 2, 10, 11),
      location: "Sala 2",
      description: "Agenda\nponto 1",
      webLink: "https://www.google.com/calendar/event?eid=ZXYx",
      organizer: "Ana",
      status: "tentative",
      myStatus: "tentative",
      busy: false,
      reminders: [5],
      recurring: true,
      kind: "ooo",
      remoteId: "inst_20250310",
    });
    expect(event.attendees).toEqual([
      { email: "ana@cliente.pt", name: "Ana", status: "accepted", organizer: true },
      { email: "eu@exemplo.pt", name: undefined, status: "tentative", organizer: false },
      { email: "rui@cliente.pt", name: undefined, status: undefined, organizer: false },
    ]);
    expect(event.startDate).toBeUndefined();
  });

  it.each([
    ["the calendar's defaults", { reminders: { useDefault: true } }, [10, 30]],
    ["no popup override", { reminders: { useDefault: false, overrides: [{ method: "email", minutes: 9 }] } }, undefined],
    ["no reminder settings", { reminders: undefined }, undefined],
  ])("reminders: %s", (_, over, expected) => {
    expect(map(over).reminders).toEqual(expected);
  });

  it("takes the id as uid without a series or iCalendar uid, a missing end as the start, focus time as focus", () => {
    const event = map({ iCalUID: undefined, end: undefined, eventType: "focusTime", summary: undefined, organizer: { email: "x@y.pt" } });
    expect(event).toMatchObject({ uid: "ev1", end: event.start, kind: "focus", title: "", organizer: "x@y.pt", myStatus: undefined });
  });

  // All-day bounds are local midnights; an end not after the start is the next one.
  it.each([
    ["plain", "2025-03-10", "2025-03-12", "2025-03-12"],
    ["no end", "2025-03-10", undefined, "2025-03-11"],
    ["equal end on the October change", "2025-10-26", "2025-10-26", "2025-10-27"],
    ["equal end on the November change", "2025-11-02", "2025-11-02", "2025-11-03"],
    ["no end on the October change", "2025-10-26", undefined, "2025-10-27"],
  ])("all-day, %s", (_, startDate, endDate, expectedEnd) => {
    const event = map({ start: { date: startDate }, end: endDate ? { date: endDate } : undefined });
    expect(event).toMatchObject({ allDay: true, startDate, endDate: expectedEnd, start: parseDateKey(startDate), end: parseDateKey(expectedEnd) });
    expect(new Date(event.end).getHours()).toBe(0);
  });

  // canEdit and canRespond on a writable calendar unless said otherwise.
  const other = { email: "ana@cliente.pt", displayName: "Ana" };
  const invitation = { organizer: other, attendees: [{ ...other, organizer: true }, { ...me, responseStatus: "needsAction" }] };
  it.each([
    ["invitation, guests cannot modify", { ...invitation, guestsCanModify: false }, team, false, true, "needsAction"],
    ["invitation, guests can modify", { ...invitation, guestsCanModify: true }, team, true, true, "needsAction"],
    ["own event with guests", { attendees: [{ ...me, organizer: true, responseStatus: "accepted" }, other] }, team, true, false, "organizer"],
    ["shared event without guests", { organizer: other }, team, true, false, undefined],
    ["birthday", { eventType: "birthday" }, team, false, false, "organizer"],
    ["from Gmail", { eventType: "fromGmail" }, team, false, false, "organizer"],
    ["locked", { locked: true }, team, false, false, "organizer"],
    ["invitation on a read-only calendar", { ...invitation, guestsCanModify: true }, calendar({ id: "team", canEdit: false }), false, false, "needsAction"],
  ])("rights: %s", (_, over, cal, canEdit, canRespond, myStatus) => {
    expect(map(over, cal)).toMatchObject({ canEdit, canRespond, myStatus });
  });

  it.each([
    [
      "a video entry point before the Meet link",
      { conferenceData: { entryPoints: [{ entryPointType: "phone", uri: "tel:+351" }, { entryPointType: "video", uri: "https://zoom.us/j/1" }],
        conferenceSolution: { name: "Zoom Meeting" } }, hangoutLink: "https://meet.google.com/abc-defg-hij" },
      "https://zoom.us/j/1",
      "Zoom Meeting",
    ],
    [
      "a video entry point without a solution name",
      { conferenceData: { entryPoints: [{ entryPointType: "video", uri: "https://meet.google.com/abc-defg-hij" }] } },
      "https://meet.google.com/abc-defg-hij",
      "Google Meet",
    ],
    ["the Meet link", { hangoutLink: "https://meet.google.com/xyz-abcd-efg", location: "https://zoom.us/j/2" }, "https://meet.google.com/xyz-abcd-efg", "Google Meet"],
    [
      "Teams over Zoom in the description",
      { description: "Zoom: https://zoom.us/j/123 ou Teams: https://teams.microsoft.com/l/meetup-join/19%3ameeting" },
      "https://teams.microsoft.com/l/meetup-join/19%3ameeting",
      "Teams",
    ],
    ["a link in the location before the description", { location: "https://zoom.us/j/9", description: "https://teams.microsoft.com/meet/1" }, "https://zoom.us/j/9", "Zoom"],
    ["a bare location link", { location: " https://www.exemplo.pt/sala " }, "https://www.exemplo.pt/sala", "exemplo.pt"],
    ["a location that is no link", { location: "Sala https://www.exemplo.pt/sala" }, undefined, undefined],
  ])("meeting link: %s", (_, over, url, provider) => {
    const event = map(over);
    expect([event.meetingUrl, event.meetingProvider]).toEqual([url, provider]);
  });
});

describe("googleTimes", () => {
  it("writes dates for all-day drafts and UTC instants with the local zone otherwise", async () => {
    const { google } = await loadAdapters();
    const start = parseDateKey("2025-10-26");
    const end = parseDateKey("2025-10-27");
    expect(google.googleTimes({ start, end, allDay: true })).toEqual({ start: { date: "2025-10-26" }, end: { date: "2025-10-27" } });
    expect(google.googleTimes({ start: Date.UTC(2025, 2, 10, 10), end: Date.UTC(2025, 2, 10, 11, 30), allDay: false })).toEqual({
      start: { dateTime: "2025-03-10T10:00:00.000Z", timeZone: localZone },
      end: { dateTime: "2025-03-10T11:30:00.000Z", timeZone: localZone },
    });
  });
});

describe("createEvent", () => {
  it("posts the whole event with guests, a Meet request and the repeat rule; answers the iCalendar uid", async () => {
    vi.spyOn(crypto, "randomUUID").mockReturnValue("11111111-2222-4333-8444-555555555555");
    const { calls, google } = await loadAdapters(() => ({ json: { id: "new1", iCalUID: "new1@google.com" } }));
    const uid = await google.googleAdapter.createEvent(account, "team#x@group.calendar.google.com", {
      ...draft({ attendees: "Rui@Cliente.pt; ana@cliente.pt, rui@cliente.pt", addMeeting: true, reminder: 15 }),
      id: undefined,
      remoteId: undefined,
      original: undefined,
      repeat: { freq: "weekly", count: 3 },
    });
    expect(uid).toBe("new1@google.com");
    const [call] = calls;
    expect([call!.method, path(call!), params(call!)]).toEqual([
      "POST",
      "/calendar/v3/calendars/team%23x%40group.calendar.google.com/events",
      { conferenceDataVersion: "1", sendUpdates: "all" },
    ]);
    expect(call!.body).toEqual({
      summary: "Revisão",
      location: "Sala 2",
      description: "Notas",
      start: { dateTime: "2025-03-10T10:00:00.000Z", timeZone: localZone },
      end: { dateTime: "2025-03-10T11:00:00.000Z", timeZone: localZone },
      reminders: { useDefault: false, overrides: [{ method: "popup", minutes: 15 }] },
      attendees: [{ email: "rui@cliente.pt" }, { email: "ana@cliente.pt" }],
      conferenceData: { createRequest: { requestId: "11111111-2222-4333-8444-555555555555", conferenceSolutionKey: { type: "hangoutsMeet" } } },
      recurrence: ["RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3"],
    });
  });

  it("leaves out empty texts and guests, tells no one, and answers the id without an iCalendar uid", async () => {
    const { calls, google } = await loadAdapters(() => ({ json: { id: "new2" } }));
    const uid = await google.googleAdapter.createEvent(account, "team", { ...draft({ location: " ", description: "" }), original: undefined });
    expect(uid).toBe("new2");
    expect(params(calls[0]!).sendUpdates).toBe("none");
    expect(calls[0]!.body).toEqual({
      summary: "Revisão",
      start: expect.anything(),
      end: expect.anything(),
      reminders: { useDefault: true },
    });
  });
});

describe("updateEvent", () => {
  const day = (key: string) => parseDateKey(key);
  it.each([
    ["title only", { title: "Nova" }, { summary: "Nova" }],
    ["emptied location", { location: "" }, { location: "" }],
    ["description", { description: "Outras" }, { description: "Outras" }],
    [
      "times",
      { start: Date.UTC(2025, 2, 10, 14), end: Date.UTC(2025, 2, 10, 15) },
      {
        start: { dateTime: "2025-03-10T14:00:00.000Z", timeZone: localZone, date: null },
        end: { dateTime: "2025-03-10T15:00:00.000Z", timeZone: localZone, date: null },
      },
    ],
    [
      "to all-day",
      { allDay: true, start: day("2025-10-26"), end: day("2025-10-27") },
      { start: { date: "2025-10-26", dateTime: null, timeZone: null }, end: { date: "2025-10-27", dateTime: null, timeZone: null } },
    ],
    ["reminder", { reminder: 20 }, { reminders: { useDefault: false, overrides: [{ method: "popup", minutes: 20 }] } }],
  ])("sends only what changed: %s", async (_, over, body) => {
    const { calls, google } = await loadAdapters(() => ({ json: { id: "ev1" } }));
    await google.googleAdapter.updateEvent(account, "team#x", "ev/1", draft(over));
    expect(calls).toHaveLength(1);
    expect([calls[0]!.method, path(calls[0]!), params(calls[0]!)]).toEqual([
      "PATCH",
      "/calendar/v3/calendars/team%23x/events/ev%2F1",
      { conferenceDataVersion: "1", sendUpdates: "none" },
    ]);
    expect(calls[0]!.body).toEqual(body);
  });

  it("sends nothing when nothing changed", async () => {
    const { calls, google } = await loadAdapters();
    await google.googleAdapter.updateEvent(account, "team", "ev1", draft({ title: " Revisão " }));
    expect(calls).toEqual([]);
  });

  it("tells the guests when the original had some", async () => {
    const { calls, google } = await loadAdapters(() => ({ json: {} }));
    const base = draft({ attendees: "rui@cliente.pt" });
    await google.googleAdapter.updateEvent(account, "team", "ev1", { ...base, title: "Nova", original: { ...base.original!, attendees: "rui@cliente.pt" } });
    expect(params(calls[0]!).sendUpdates).toBe("all");
  });

  it("on a guest change reads the event and keeps self, organiser, rooms and the guests still listed", async () => {
    const current = [
      { email: "eu@exemplo.pt", self: true, responseStatus: "accepted" },
      { email: "chefe@cliente.pt", organizer: true, responseStatus: "accepted" },
      { email: "sala@resource.calendar.google.com", resource: true, responseStatus: "accepted" },
      { email: "Rui@Cliente.pt", responseStatus: "declined", displayName: "Rui" },
      { email: "saiu@cliente.pt", responseStatus: "needsAction" },
    ];
    const { calls, google } = await loadAdapters((call) => (call.method === "GET" ? { json: item({ attendees: current }) } : { json: {} }));
    const base = draft();
    await google.googleAdapter.updateEvent(account, "team", "ev1", {
      ...base,
      attendees: "rui@cliente.pt, nova@cliente.pt",
      original: { ...base.original!, attendees: "rui@cliente.pt, saiu@cliente.pt" },
    });
    expect(calls.map((call) => [call.method, path(call)])).toEqual([
      ["GET", "/calendar/v3/calendars/team/events/ev1"],
      ["PATCH", "/calendar/v3/calendars/team/events/ev1"],
    ]);
    expect(params(calls[1]!).sendUpdates).toBe("all");
    expect(calls[1]!.body).toEqual({
      attendees: [current[0], current[1], current[2], current[3], { email: "nova@cliente.pt" }],
    });
  });

  it("adding the first guest or removing the last one tells the guests", async () => {
    const { calls, google } = await loadAdapters((call) => (call.method === "GET" ? { json: item({ attendees: [] }) } : { json: {} }));
    await google.googleAdapter.updateEvent(account, "team", "ev1", draft({ attendees: "nova@cliente.pt" }));
    expect(params(calls[1]!).sendUpdates).toBe("all");
    const { calls: second, google: again } = await loadAdapters((call) =>
      call.method === "GET" ? { json: item({ attendees: [{ email: "x@y.pt" }] }) } : { json: {} },
    );
    const base = draft();
    await again.googleAdapter.updateEvent(account, "team", "ev1", { ...base, original: { ...base.original!, attendees: "x@y.pt" } });
    expect(second[1]!.body).toEqual({ attendees: [] });
    expect(params(second[1]!).sendUpdates).toBe("all");
  });
});

describe("removeEvent and respond", () => {
  it.each([
    [true, "all"],
    [false, "none"],
  ])("removes, notifying %s", async (notify, sendUpdates) => {
    const { calls, google } = await loadAdapters();
    await google.googleAdapter.removeEvent(account, "team@x", "ev1", notify);
    expect([calls[0]!.method, path(calls[0]!), params(calls[0]!)]).toEqual(["DELETE", "/calendar/v3/calendars/team%40x/events/ev1", { sendUpdates }]);
  });

  it("rewrites only the own attendee entry and tells everyone", async () => {
    const attendees = [
      { email: "ana@cliente.pt", organizer: true, responseStatus: "accepted" },
      { email: "eu@exemplo.pt", self: true, responseStatus: "needsAction", comment: "x" },
    ];
    const { calls, google } = await loadAdapters((call) => (call.method === "GET" ? { json: item({ attendees }) } : { json: {} }));
    await google.googleAdapter.respond(account, "team", "ev1", "tentative");
    expect(calls.map((call) => [call.method, path(call), params(call)])).toEqual([
      ["GET", "/calendar/v3/calendars/team/events/ev1", {}],
      ["PATCH", "/calendar/v3/calendars/team/events/ev1", { sendUpdates: "all" }],
    ]);
    expect(calls[1]!.body).toEqual({ attendees: [attendees[0], { ...attendees[1], responseStatus: "tentative" }] });
  });

  it("without an own attendee entry fails and sends nothing", async () => {
    const { calls, google } = await loadAdapters(() => ({ json: item({ attendees: [{ email: "ana@cliente.pt", organizer: true }] }) }));
    await expect(google.googleAdapter.respond(account, "team", "ev1", "accepted")).rejects.toThrow(new Error("Não é convidado deste evento"));
    expect(calls.map((call) => call.method)).toEqual(["GET"]);
  });
});

describe("unreadCount", () => {
  it.each([
    ["threads first", { status: 200, json: { id: "INBOX", threadsUnread: 4, messagesUnread: 9 } }, 4],
    ["messages without threads", { status: 200, json: { id: "INBOX", messagesUnread: 3 } }, 3],
    ["zero is a count", { status: 200, json: { threadsUnread: 0, messagesUnread: 5 } }, 0],
    ["neither", { status: 200, json: { id: "INBOX" } }, null],
    ["a failed request", { status: 403, json: { error: { message: "Insufficient Permission" } } }, null],
  ])("%s", async (_, answer, expected) => {
    const { calls, google } = await loadAdapters(() => answer);
    expect(await google.googleAdapter.unreadCount(account)).toBe(expected);
    expect(calls[0]!.raw).toBe("https://gmail.googleapis.com/gmail/v1/users/me/labels/INBOX");
  });
});
