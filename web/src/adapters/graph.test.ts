import { afterEach, describe, expect, it, vi } from "vitest";
import { parseDateKey } from "../i18n/dates";
import { paletteColor } from "../model/colors";
import { fnvHash } from "../model/text";
import { calendar, source } from "../model/records.fixture";
import type { EventDraft } from "../model/records";
import { windowsZoneName } from "../zones/zones";
import { loadAdapters, params, type ApiCall } from "./api.fixture";
import { graphDate, graphInstant, mapGraphEvent } from "./graph";

afterEach(() => {
  vi.unstubAllGlobals();
});

const account = "microsoft:eu@contoso.com";
const src = source({ id: "m-1", kind: "microsoft", accountId: account, email: "eu@contoso.com" });
const cal = calendar({ id: "AAMkAD=", canEdit: true });
const readOnly = calendar({ id: "AAMkAD=", canEdit: false });

function item(over: Record<string, unknown> = {}) {
  return {
    "@odata.etag": 'W/"abc"',
    id: "AAMkEv1=",
    iCalUId: "040000008200E00074C5B7101A82E008",
    subject: "Revisão",
    body: { contentType: "text", content: "" },
    bodyPreview: "",
    start: { dateTime: "2025-03-10T10:00:00.0000000", timeZone: "UTC" },
    end: { dateTime: "2025-03-10T11:00:00.0000000", timeZone: "UTC" },
    isAllDay: false,
    isCancelled: false,
    location: { displayName: "" },
    organizer: { emailAddress: { name: "Eu", address: "eu@contoso.com" } },
    attendees: [],
    showAs: "busy",
    responseStatus: { response: "organizer", time: "0001-01-01T00:00:00Z" },
    webLink: "https://outlook.office365.com/owa/?itemid=AAMkEv1",
    isReminderOn: true,
    reminderMinutesBeforeStart: 15,
    categories: [],
    type: "singleInstance",
    isOrganizer: true,
    responseRequested: true,
    ...over,
  };
}

const map = (over: Record<string, unknown> = {}, calendarRecord = cal) => mapGraphEvent(item(over), src, calendarRecord)!;

function draft(over: Partial<EventDraft> = {}): EventDraft {
  const base = {
    title: "Revisão",
    start: Date.UTC(2025, 2, 10, 10),
    end: Date.UTC(2025, 2, 10, 11),
    allDay: false,
    target: "m-1/AAMkAD=",
    location: "Sala 2",
    description: "Notas",
    attendees: "",
    addMeeting: false,
    reminder: 15,
  };
  return { ...base, id: "m-1:x:y", remoteId: "AAMkEv1=", original: { ...base }, ...over };
}

const path = (call: ApiCall) => call.url.pathname;

describe("listCalendars", () => {
  it("reads one page of six fields and picks each colour", async () => {
    const { calls, graph } = await loadAdapters(() => ({
      json: {
        value: [
          { id: "c0", name: "Calendário", hexColor: "#AABBCC", color: "lightBlue", isDefaultCalendar: true, canEdit: true },
          { id: "c1", name: "Equipa", hexColor: "#12345", color: "lightPink", isDefaultCalendar: false, canEdit: false },
          { id: "c2", name: "Curta", hexColor: "#abc", color: "auto" },
          { id: "c3", name: "Nenhuma", hexColor: "", color: "auto" },
          { id: "c4", name: "Conhecida", hexColor: "#000000", isDefaultCalendar: false },
        ],
        "@odata.nextLink": "https://graph.microsoft.com/v1.0/me/calendars?$skip=5",
      },
    }));
    const list = await graph.graphAdapter.listCalendars(account, [calendar({ id: "c4", color: "#FFFFFF", enabled: true })]);
    expect(calls).toHaveLength(1);
    expect([calls[0]!.url.hostname, path(calls[0]!), params(calls[0]!)]).toEqual([
      "graph.microsoft.com",
      "/v1.0/me/calendars",
      { $top: "100", $select: "id,name,hexColor,color,isDefaultCalendar,canEdit" },
    ]);
    // Form encoding: the dollar sign travels percent-encoded.
    expect(calls[0]!.url.search).toContain("%24top=100");
    expect(list).toEqual([
      { id: "c0", name: "Calendário", color: "#AABBCC", enabled: true, canEdit: true, primary: true },
      { id: "c1", name: "Equipa", color: "#B4589E", enabled: false, canEdit: false, primary: false },
      { id: "c2", name: "Curta", color: "#abc", enabled: false, canEdit: true, primary: false },
      { id: "c3", name: "Nenhuma", color: paletteColor(3), enabled: false, canEdit: true, primary: false },
      { id: "c4", name: "Conhecida", color: "#FFFFFF", enabled: true, canEdit: true, primary: false },
    ]);
  });
});

describe("listEvents", () => {
  const from = Date.UTC(2025, 0, 1);
  const to = Date.UTC(2025, 2, 1);
  const fields =
    "id,iCalUId,seriesMasterId,subject,body,bodyPreview,start,end,isAllDay,isCancelled,location,onlineMeeting,onlineMeetingUrl," +
    "organizer,attendees,showAs,responseStatus,webLink,isReminderOn,reminderMinutesBeforeStart,categories,type,isOrganizer,responseRequested";
  const prefer = { Prefer: 'outlook.timezone="UTC", outlook.body-content-type="text"' };

  it("asks for the calendar view in UTC text, then follows each next link as given", async () => {
    const next = "https://graph.microsoft.com/v1.0/me/calendars/AAMk%2Fx%3D/calendarView?startDateTime=2025-01-01T00%3A00%3A00.000Z&%24skip=250";
    const { calls, graph } = await loadAdapters((_, index) =>
      index === 0
        ? { json: { value: [item(), item({ id: "gone", isCancelled: true })], "@odata.nextLink": next } }
        : { json: { value: [item({ id: "ev2" })] } },
    );
    const events = await graph.graphAdapter.listEvents(account, src, calendar({ id: "AAMk/x=" }), from, to);
    expect(events.map((event) => event.remoteId)).toEqual(["AAMkEv1=", "ev2"]);
    expect(path(calls[0]!)).toBe("/v1.0/me/calendars/AAMk%2Fx%3D/calendarView");
    expect(params(calls[0]!)).toEqual({
      startDateTime: "2025-01-01T00:00:00.000Z",
      endDateTime: "2025-03-01T00:00:00.000Z",
      $top: "250",
      $select: fields,
    });
    expect(calls[1]!.raw).toBe(next);
    expect(calls.map((call) => call.headers)).toEqual([prefer, prefer]);
  });

  it("stops after 40 requests", async () => {
    const { calls, graph } = await loadAdapters((_, index) => ({
      json: { value: [item({ id: `e${index}` })], "@odata.nextLink": `https://graph.microsoft.com/v1.0/next/${index}` },
    }));
    const events = await graph.graphAdapter.listEvents(account, src, cal, from, to);
    expect(calls).toHaveLength(40);
    expect(events).toHaveLength(40);
  });

  it("fails with the provider's message on a 403 answer", async () => {
    const { graph } = await loadAdapters(() => ({
      status: 403,
      json: { error: { code: "ErrorAccessDenied", message: "Access is denied. Check credentials and try again." } },
    }));
    await expect(graph.graphAdapter.listEvents(account, src, cal, from, to)).rejects.toThrow(
      new Error("Access is denied. Check credentials and try again."),
    );
  });
});

describe("times", () => {
  it.each([
    ["2025-03-10T10:00:00.0000000", Date.UTC(2025, 2, 10, 10)],
    ["2025-03-10T10:00:05.1234567", Date.UTC(2025, 2, 10, 10, 0, 5)],
    ["2025-03-10T10:00:00", Date.UTC(2025, 2, 10, 10)],
    ["2025-03-10T10:00:00.123Z", Date.UTC(2025, 2, 10, 10, 0, 0, 123)],
  ])("%s is read as UTC", (text, instant) => {
    expect(graphInstant(text)).toBe(instant);
  });

  it.each([
    ["2025-10-25T23:00:00.0000000", "2025-10-26"],
    ["2025-11-02T04:00:00.0000000", "2025-11-02"],
    ["2025-11-02T11:59:59.0000000", "2025-11-02"],
    ["2025-11-02T12:00:00.0000000", "2025-11-03"],
    ["2025-12-31T23:00:00.0000000", "2026-01-01"],
  ])("the all-day date of %s is %s", (text, date) => {
    expect(graphDate(text)).toBe(date);
  });
});

describe("mapGraphEvent", () => {
  it("maps a timed invitation", () => {
    const event = map({
      seriesMasterId: "AAMkMaster=",
      location: { displayName: "Sala 2" },
      body: { contentType: "text", content: "Agenda\r\n\r\n\r\n\r\nponto 1  \r\n" },
      organizer: { emailAddress: { name: "", address: "ana@cliente.pt" } },
      attendees: [
        { type: "required", status: { response: "accepted" }, emailAddress: { name: "Ana", address: "ana@cliente.pt" } },
        { type: "optional", status: { response: "tentativelyAccepted" }, emailAddress: { name: "Eu", address: "eu@contoso.com" } },
        { type: "resource", status: { response: "accepted" }, emailAddress: { name: "Sala 2", address: "sala2@contoso.com" } },
        { type: "required", status: { response: "notResponded" }, emailAddress: { name: "Rui", address: "rui@cliente.pt" } },
      ],
      showAs: "tentative",
      responseStatus: { response: "tentativelyAccepted" },
      categories: ["Cliente A"],
      isOrganizer: false,
    });
    expect(event).toMatchObject({
      id: `m-1:${fnvHash("AAMkAD=")}:${fnvHash("AAMkEv1=")}`,
      uid: "AAMkMaster=",
      sourceId: "m-1",
      calendarId: "AAMkAD=",
      title: "Revisão",
      allDay: false,
      start: Date.UTC(2025, 2, 10, 10),
      end: Date.UTC(2025, 2, 10, 11),
      location: "Sala 2",
      description: "Agenda\n\nponto 1",
      webLink: "https://outlook.office365.com/owa/?itemid=AAMkEv1",
      organizer: "ana@cliente.pt",
      status: "tentative",
      myStatus: "tentative",
      busy: true,
      reminders: [15],
      recurring: true,
      categories: ["Cliente A"],
      kind: "event",
      remoteId: "AAMkEv1=",
    });
    expect(event.attendees).toEqual([
      { name: "Ana", email: "ana@cliente.pt", status: "accepted" },
      { name: "Eu", email: "eu@contoso.com", status: "tentative" },
      { name: "Rui", email: "rui@cliente.pt", status: "needsAction" },
    ]);
    expect(event.startDate).toBeUndefined();
  });

  it.each([
    [{ showAs: "free" }, { busy: false, kind: "event", status: "confirmed" }],
    [{ showAs: "workingElsewhere" }, { busy: false }],
    [{ showAs: "oof" }, { busy: true, kind: "ooo" }],
    [{ showAs: undefined }, { busy: true }],
    [{ isReminderOn: false }, { reminders: undefined }],
    [{ reminderMinutesBeforeStart: undefined }, { reminders: undefined }],
    [{ body: { content: "" }, bodyPreview: "Resumo" }, { description: "Resumo" }],
    [{ seriesMasterId: undefined, iCalUId: undefined }, { uid: "AAMkEv1=", recurring: false }],
    [{ responseStatus: { response: "none" } }, { myStatus: "none" }],
    [{ responseStatus: { response: "odd" } }, { myStatus: undefined }],
    [{ subject: undefined, location: { displayName: "" }, categories: [] }, { title: "", location: undefined, categories: undefined }],
  ])("%o gives %o", (over, expected) => {
    expect(map(over)).toMatchObject(expected);
  });

  // Dates of all-day items arrive as UTC instants of the maker's local midnight.
  it.each([
    ["plain", "2025-03-10T00:00:00.0000000", "2025-03-12T00:00:00.0000000", "2025-03-10", "2025-03-12"],
    ["made at UTC+1, 23:00Z", "2025-10-25T23:00:00.0000000", "2025-10-27T00:00:00.0000000", "2025-10-26", "2025-10-27"],
    ["made at UTC-4, 04:00Z", "2025-11-02T04:00:00.0000000", "2025-11-03T05:00:00.0000000", "2025-11-02", "2025-11-03"],
    ["equal dates on the October change", "2025-10-26T00:00:00.0000000", "2025-10-26T00:00:00.0000000", "2025-10-26", "2025-10-27"],
    ["equal dates on the November change", "2025-11-02T00:00:00.0000000", "2025-11-02T00:00:00.0000000", "2025-11-02", "2025-11-03"],
  ])("all-day, %s", (_, start, end, startDate, endDate) => {
    const event = map({ isAllDay: true, start: { dateTime: start, timeZone: "UTC" }, end: { dateTime: end, timeZone: "UTC" } });
    expect(event).toMatchObject({ allDay: true, startDate, endDate, start: parseDateKey(startDate), end: parseDateKey(endDate) });
    expect(new Date(event.end).getHours()).toBe(0);
  });

  it.each([
    ["organiser", { isOrganizer: true }, cal, true, false],
    ["invitee", { isOrganizer: false, responseRequested: true }, cal, false, true],
    ["invitee, no answer asked", { isOrganizer: false, responseRequested: false }, cal, false, false],
    ["organiser on a read-only calendar", { isOrganizer: true }, readOnly, false, false],
    ["invitee on a read-only calendar", { isOrganizer: false }, readOnly, false, false],
    ["no organiser flag", { isOrganizer: undefined }, cal, true, false],
  ])("rights: %s", (_, over, calendarRecord, canEdit, canRespond) => {
    expect(map(over, calendarRecord)).toMatchObject({ canEdit, canRespond });
  });

  it.each([
    [
      "the online meeting",
      { onlineMeeting: { joinUrl: "https://teams.microsoft.com/l/meetup-join/abc" }, onlineMeetingUrl: "https://zoom.us/j/1" },
      "https://teams.microsoft.com/l/meetup-join/abc",
      "Teams",
    ],
    ["the meeting URL", { onlineMeeting: null, onlineMeetingUrl: "https://zoom.us/j/1" }, "https://zoom.us/j/1", "Zoom"],
    [
      "Teams over Zoom in the description",
      { body: { content: "Zoom https://zoom.us/j/5 ou https://teams.microsoft.com/l/meetup-join/19%3ax" } },
      "https://teams.microsoft.com/l/meetup-join/19%3ax",
      "Teams",
    ],
    ["a bare location link", { location: { displayName: "https://salas.contoso.com/2" } }, "https://salas.contoso.com/2", "salas.contoso.com"],
    ["nothing", {}, undefined, undefined],
  ])("meeting link: %s", (_, over, url, provider) => {
    const event = map(over);
    expect([event.meetingUrl, event.meetingProvider]).toEqual([url, provider]);
  });
});

describe("graphTimes", () => {
  it("writes UTC without a zone letter, and all-day dates in the Windows zone", async () => {
    const { graph } = await loadAdapters();
    expect(graph.graphTimes({ start: Date.UTC(2025, 2, 10, 10), end: Date.UTC(2025, 2, 10, 11, 30), allDay: false })).toEqual({
      start: { dateTime: "2025-03-10T10:00:00.000", timeZone: "UTC" },
      end: { dateTime: "2025-03-10T11:30:00.000", timeZone: "UTC" },
      isAllDay: false,
    });
    expect(graph.graphTimes({ start: parseDateKey("2025-10-26"), end: parseDateKey("2025-10-27"), allDay: true })).toEqual({
      start: { dateTime: "2025-10-26T00:00:00", timeZone: windowsZoneName() },
      end: { dateTime: "2025-10-27T00:00:00", timeZone: windowsZoneName() },
      isAllDay: true,
    });
  });
});

describe("createEvent", () => {
  it("posts the event with guests and a Teams meeting; answers the iCalendar uid", async () => {
    const { calls, graph } = await loadAdapters(() => ({ json: { id: "new1", iCalUId: "ical-new1" } }));
    const uid = await graph.graphAdapter.createEvent(account, "AAMk/x=", {
      ...draft({ attendees: "Rui@Cliente.pt ana@cliente.pt", addMeeting: true }),
      original: undefined,
    });
    expect(uid).toBe("ical-new1");
    expect([calls[0]!.method, path(calls[0]!)]).toEqual(["POST", "/v1.0/me/calendars/AAMk%2Fx%3D/events"]);
    expect(calls[0]!.body).toEqual({
      subject: "Revisão",
      body: { contentType: "text", content: "Notas" },
      start: { dateTime: "2025-03-10T10:00:00.000", timeZone: "UTC" },
      end: { dateTime: "2025-03-10T11:00:00.000", timeZone: "UTC" },
      isAllDay: false,
      location: { displayName: "Sala 2" },
      isReminderOn: true,
      reminderMinutesBeforeStart: 15,
      attendees: [
        { emailAddress: { address: "rui@cliente.pt" }, type: "required" },
        { emailAddress: { address: "ana@cliente.pt" }, type: "required" },
      ],
      isOnlineMeeting: true,
      onlineMeetingProvider: "teamsForBusiness",
    });
  });

  it("writes a timed series on the local wall clock of the Windows zone", async () => {
    const { calls, graph } = await loadAdapters(() => ({ json: { id: "new2" } }));
    const start = new Date(2025, 9, 27, 9, 30).getTime();
    const uid = await graph.graphAdapter.createEvent(account, "c", {
      ...draft({ start, end: new Date(2025, 9, 27, 10, 15).getTime(), location: "", description: "", reminder: null }),
      original: undefined,
      repeat: { freq: "daily", count: 5 },
    });
    expect(uid).toBe("new2");
    const zone = windowsZoneName();
    expect(calls[0]!.body).toEqual({
      subject: "Revisão",
      body: { contentType: "text", content: "" },
      start: { dateTime: "2025-10-27T09:30:00", timeZone: zone },
      end: { dateTime: "2025-10-27T10:15:00", timeZone: zone },
      isAllDay: false,
      isReminderOn: false,
      reminderMinutesBeforeStart: 0,
      attendees: [],
      recurrence: {
        pattern: { type: "daily", interval: 1 },
        range: { type: "numbered", startDate: "2025-10-27", recurrenceTimeZone: zone, numberOfOccurrences: 5 },
      },
    });
  });
});

describe("updateEvent", () => {
  it.each([
    ["title only", { title: "Nova" }, { subject: "Nova" }],
    ["emptied location", { location: "" }, { location: { displayName: "" } }],
    ["description", { description: "Outras" }, { body: { contentType: "text", content: "Outras" } }],
    [
      "times",
      { start: Date.UTC(2025, 2, 10, 14), end: Date.UTC(2025, 2, 10, 15) },
      {
        start: { dateTime: "2025-03-10T14:00:00.000", timeZone: "UTC" },
        end: { dateTime: "2025-03-10T15:00:00.000", timeZone: "UTC" },
        isAllDay: false,
      },
    ],
    [
      "to all-day",
      { allDay: true, start: parseDateKey("2025-11-02"), end: parseDateKey("2025-11-03") },
      {
        start: { dateTime: "2025-11-02T00:00:00", timeZone: windowsZoneName() },
        end: { dateTime: "2025-11-03T00:00:00", timeZone: windowsZoneName() },
        isAllDay: true,
      },
    ],
    ["reminder removed", { reminder: null }, { isReminderOn: false, reminderMinutesBeforeStart: 0 }],
    ["reminder changed", { reminder: 5 }, { isReminderOn: true, reminderMinutesBeforeStart: 5 }],
    ["meeting added", { addMeeting: true }, { isOnlineMeeting: true, onlineMeetingProvider: "teamsForBusiness" }],
  ])("sends only what changed: %s", async (_, over, body) => {
    const { calls, graph } = await loadAdapters(() => ({ json: {} }));
    await graph.graphAdapter.updateEvent(account, "AAMk/x=", "AAMkEv1=", draft(over));
    expect(calls).toHaveLength(1);
    expect([calls[0]!.method, path(calls[0]!), params(calls[0]!)]).toEqual(["PATCH", "/v1.0/me/calendars/AAMk%2Fx%3D/events/AAMkEv1%3D", {}]);
    expect(calls[0]!.body).toEqual(body);
  });

  it("sends nothing when nothing changed", async () => {
    const { calls, graph } = await loadAdapters();
    await graph.graphAdapter.updateEvent(account, "c", "e", draft({ attendees: "", description: "Notas " }));
    expect(calls).toEqual([]);
  });

  it("on a guest change keeps the rooms and the remaining guests with their statuses", async () => {
    const current = [
      { type: "resource", status: { response: "accepted", time: "2025-03-01T10:00:00Z" }, emailAddress: { name: "Sala 2", address: "sala2@contoso.com" } },
      { type: "optional", status: { response: "declined", time: "2025-03-01T10:00:00Z" }, emailAddress: { name: "Rui", address: "Rui@Cliente.pt" } },
      { status: { response: "none" }, emailAddress: { name: "Ana", address: "ana@cliente.pt" } },
      { type: "required", emailAddress: { name: "Saiu", address: "saiu@cliente.pt" } },
    ];
    const { calls, graph } = await loadAdapters((call) => (call.method === "GET" ? { json: { attendees: current } } : { json: {} }));
    const base = draft();
    await graph.graphAdapter.updateEvent(account, "c", "e", {
      ...base,
      attendees: "rui@cliente.pt, ana@cliente.pt, nova@cliente.pt",
      original: { ...base.original!, attendees: "rui@cliente.pt, ana@cliente.pt, saiu@cliente.pt" },
    });
    expect(calls.map((call) => [call.method, path(call), params(call)])).toEqual([
      ["GET", "/v1.0/me/calendars/c/events/e", { $select: "attendees" }],
      ["PATCH", "/v1.0/me/calendars/c/events/e", {}],
    ]);
    expect(calls[1]!.body).toEqual({
      attendees: [
        { emailAddress: current[0]!.emailAddress, type: "resource", status: current[0]!.status },
        { emailAddress: current[1]!.emailAddress, type: "optional", status: current[1]!.status },
        { emailAddress: current[2]!.emailAddress, type: "required", status: { response: "none" } },
        { emailAddress: { address: "nova@cliente.pt" }, type: "required" },
      ],
    });
  });
});

describe("removeEvent and respond", () => {
  it("deletes the event", async () => {
    const { calls, graph } = await loadAdapters();
    await graph.graphAdapter.removeEvent(account, "c", "e/1", true);
    expect(calls.map((call) => [call.method, call.raw])).toEqual([["DELETE", "https://graph.microsoft.com/v1.0/me/calendars/c/events/e%2F1"]]);
  });

  it.each([
    ["accepted", "accept"],
    ["tentative", "tentativelyAccept"],
    ["declined", "decline"],
  ] as const)("answers %s with the %s action", async (answer, action) => {
    const { calls, graph } = await loadAdapters(() => ({ status: 202 }));
    await graph.graphAdapter.respond(account, "c", "e", answer);
    expect(calls.map((call) => [call.method, path(call), call.body])).toEqual([
      ["POST", `/v1.0/me/calendars/c/events/e/${action}`, { sendResponse: true }],
    ]);
  });
});

describe("unreadCount", () => {
  it.each([
    ["the count", { json: { unreadItemCount: 7 } }, 7],
    ["zero is a count", { json: { unreadItemCount: 0 } }, 0],
    ["no count", { json: {} }, null],
    ["a failed request", { status: 401, json: { error: { code: "InvalidAuthenticationToken", message: "expired" } } }, null],
  ])("%s", async (_, answer, expected) => {
    const { calls, graph } = await loadAdapters(() => answer);
    expect(await graph.graphAdapter.unreadCount(account)).toBe(expected);
    expect([path(calls[0]!), params(calls[0]!)]).toEqual(["/v1.0/me/mailFolders/inbox", { $select: "unreadItemCount" }]);
  });

  it("gives null when the host refuses the request", async () => {
    const { graph } = await loadAdapters(() => {
      throw "Conta não encontrada";
    });
    expect(await graph.graphAdapter.unreadCount(account)).toBeNull();
  });
});
