import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHost, loadBridge } from "../bridge/fakeHost.fixture";
import { addDays, DAY, dateKey, parseDateKey } from "../i18n/dates";
import { fnvHash } from "../model/text";
import type { Event, Source } from "../model/records";

afterEach(() => {
  vi.unstubAllGlobals();
});

const source: Source = { id: "outlook-local", kind: "outlook", name: "Outlook", color: "#4F6BED", enabled: true, calendars: [] };

/** The Outlook module over a fake host whose two commands answer `sync` and `action`. */
async function setup(sync: unknown = { ok: true, stores: [], events: [] }, action: unknown = { ok: true }) {
  const host = fakeHost();
  const text = (value: unknown) => (typeof value === "string" ? value : JSON.stringify(value));
  host.answer("outlook_sync", () => text(sync));
  host.answer("outlook_action", () => text(action));
  await loadBridge(host);
  const outlook = await import("./outlook");
  const adapters = await import("../model/adapters");
  return { host, outlook, adapters };
}

function item(over: Record<string, unknown> = {}) {
  return {
    store: "ana@empresa.pt",
    storeId: "0000AB",
    id: "00EE01",
    gid: "040000008200E001",
    subject: "Revisão",
    startUtc: "2025-03-14T09:30:00Z",
    endUtc: "2025-03-14T10:30:00Z",
    startLocal: "2025-03-14",
    endLocal: "2025-03-14",
    allDay: false,
    location: "",
    organizer: "",
    required: "",
    optional: "",
    busy: 2,
    response: 0,
    meetingStatus: 0,
    recurring: false,
    reminderSet: false,
    reminder: 15,
    categories: "",
    body: "",
    ...over,
  };
}

/** Local midnight of the first day of 2025 that lasts longer than 24 hours, else a plain day. */
function longDay(): number {
  for (let day = new Date(2025, 0, 1).getTime(); new Date(day).getFullYear() === 2025; day = addDays(day, 1)) {
    if (parseDateKey(dateKey(addDays(day, 1))) - day > DAY) return day;
  }
  return new Date(2025, 5, 1).getTime();
}

describe("outlookSync", () => {
  it("asks for the range in UTC with the source's autostart flag", async () => {
    const { host, outlook } = await setup();
    await outlook.outlookSync(source, Date.UTC(2025, 2, 1), Date.UTC(2025, 4, 1));
    await outlook.outlookSync({ ...source, autostart: true }, 0, 1);
    expect(host.calls.map((call) => call.args)).toEqual([
      { start: "2025-03-01T00:00:00.000Z", end: "2025-05-01T00:00:00.000Z", autostart: false },
      { start: "1970-01-01T00:00:00.000Z", end: "1970-01-01T00:00:00.001Z", autostart: true },
    ]);
  });

  it.each([
    ["NOTRUNNING", "O Outlook está fechado. A mostrar a última sincronização.", "OutlookClosedError"],
    ["Retrieving the COM class factory failed: 80040154", "Outlook clássico não encontrado neste computador", "Error"],
    ["CLASS NOT REGISTERED", "Outlook clássico não encontrado neste computador", "Error"],
    ["Classe não registada", "Outlook clássico não encontrado neste computador", "Error"],
    ["New-Object : cannot create ComObject", "Outlook clássico não encontrado neste computador", "Error"],
    ["The operation failed.", "The operation failed.", "Error"],
    ["", "erro desconhecido", "Error"],
    [undefined, "erro desconhecido", "Error"],
  ])("fails on the script's error %j", async (error, message, name) => {
    const { outlook } = await setup({ ok: false, error });
    const failure = await outlook.outlookSync(source, 0, 1).catch((e: Error) => e);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(message);
    expect((failure as Error).name).toBe(name);
    expect(failure instanceof outlook.OutlookClosedError).toBe(name === "OutlookClosedError");
  });

  it.each([["not json"], ["[1,2]"], ["null"], [""]])("fails with an unexpected answer on %j", async (text) => {
    const { outlook } = await setup(text);
    await expect(outlook.outlookSync(source, 0, 1)).rejects.toThrow("Resposta inesperada do Outlook");
  });

  it("passes the host's own failure on", async () => {
    const host = fakeHost();
    host.answer("outlook_sync", () => {
      throw "Não foi possível executar o PowerShell: not found";
    });
    await loadBridge(host);
    const outlook = await import("./outlook");
    await expect(outlook.outlookSync(source, 0, 1)).rejects.toBe("Não foi possível executar o PowerShell: not found");
  });

  it("reads a single store and a single item like lists of one, and absent lists as empty", async () => {
    const single = await setup({ ok: true, stores: { name: "ana@empresa.pt", unread: 3, hasCalendar: true }, events: item() });
    const result = await single.outlook.outlookSync(source, 0, 1);
    expect(result.calendars).toEqual([{ id: "ana@empresa.pt", name: "ana@empresa.pt", color: "#2E9E5B", enabled: true }]);
    expect(result.unread).toEqual([{ id: "outlook-local:ana@empresa.pt", label: "ana@empresa.pt", count: 3, kind: "outlook", link: "app:outlook" }]);
    expect(result.events).toHaveLength(1);
    const empty = await setup({ ok: true });
    expect(await empty.outlook.outlookSync(source, 0, 1)).toEqual({ events: [], calendars: [], unread: [] });
  });

  it("keeps the known colour and choice of a calendar and numbers new ones among the stores with calendars", async () => {
    const stores = [
      { name: "Arquivo", unread: null, hasCalendar: false },
      { name: "Pessoal", unread: 0, hasCalendar: true },
      { name: "Equipa", unread: null, hasCalendar: true },
    ];
    const known = { ...source, calendars: [{ id: "Pessoal", name: "Pessoal", color: "#123456", enabled: false }] };
    const { outlook } = await setup({ ok: true, stores, events: [] });
    const result = await outlook.outlookSync(known, 0, 1);
    expect(result.calendars).toEqual([
      { id: "Pessoal", name: "Pessoal", color: "#123456", enabled: false },
      { id: "Equipa", name: "Equipa", color: "#C88A12", enabled: true },
    ]);
    expect(result.unread.map((entry) => [entry.label, entry.count])).toEqual([["Pessoal", 0]]);
  });

  it("leaves out cancelled meetings (5 and 7)", async () => {
    const events = [item({ id: "01", meetingStatus: 5 }), item({ id: "02", meetingStatus: 7 }), item({ id: "03", meetingStatus: 3 })];
    const { outlook } = await setup({ ok: true, stores: [], events });
    const result = await outlook.outlookSync(source, 0, 1);
    expect(result.events.map((event) => event.remoteId)).toEqual(["03|0000AB"]);
  });

  it("maps an item's fields", async () => {
    const full = item({
      location: "https://sala.example/9",
      organizer: "Ana Silva",
      required: "Ana Silva; Rui Costa ;",
      optional: "Maria",
      busy: 1,
      response: 3,
      meetingStatus: 3,
      recurring: true,
      reminderSet: true,
      reminder: 10,
      categories: "Cliente A; Interno,Viagem",
      body: "Agenda\r\n\r\n\r\n\r\nEntrar: https://teams.microsoft.com/l/meetup-join/19%3a1 ",
    });
    const { outlook } = await setup({ ok: true, stores: [], events: [full] });
    const [event] = (await outlook.outlookSync(source, 0, 1)).events;
    const start = Date.UTC(2025, 2, 14, 9, 30);
    expect(event).toEqual<Event>({
      id: `outlook-local:${fnvHash("ana@empresa.pt")}:${fnvHash("00EE01")}:${start}`,
      uid: "040000008200E001",
      sourceId: "outlook-local",
      calendarId: "ana@empresa.pt",
      title: "Revisão",
      start,
      end: start + 3_600_000,
      allDay: false,
      remoteId: "00EE01|0000AB",
      location: "https://sala.example/9",
      description: "Agenda\n\nEntrar: https://teams.microsoft.com/l/meetup-join/19%3a1",
      meetingUrl: "https://teams.microsoft.com/l/meetup-join/19%3a1",
      meetingProvider: "Teams",
      organizer: "Ana Silva",
      attendees: [{ name: "Ana Silva" }, { name: "Rui Costa" }, { name: "Maria" }],
      status: "tentative",
      myStatus: "accepted",
      busy: true,
      reminders: [10],
      recurring: true,
      categories: ["Cliente A", "Interno", "Viagem"],
      kind: "event",
      canEdit: false,
      canRespond: true,
    });
  });

  it.each([
    [{}, { uid: "040000008200E001", busy: true, kind: "event", status: "confirmed", canRespond: false }],
    [{ gid: "", storeId: "", subject: "" }, { uid: "00EE01", remoteId: "00EE01", title: "" }],
    [{ busy: 0, response: 1 }, { busy: false, myStatus: "organizer" }],
    [{ busy: 4, response: 2 }, { busy: false, myStatus: "tentative" }],
    [{ busy: 3, response: 4 }, { busy: true, kind: "ooo", myStatus: "declined" }],
    [{ response: 5 }, { myStatus: "needsAction" }],
    [{ location: "https://sala.example/9" }, { meetingUrl: "https://sala.example/9", meetingProvider: "sala.example" }],
  ])("maps %j", async (over, expected) => {
    const { outlook } = await setup({ ok: true, stores: [], events: [item(over)] });
    const [event] = (await outlook.outlookSync(source, 0, 1)).events;
    expect(event).toMatchObject(expected);
  });

  it("leaves absent what the item does not give", async () => {
    const { outlook } = await setup({ ok: true, stores: [], events: [item({ response: 0, reminderSet: false })] });
    const [event] = (await outlook.outlookSync(source, 0, 1)).events;
    for (const key of ["location", "description", "meetingUrl", "organizer", "attendees", "myStatus", "reminders", "categories", "startDate"]) {
      expect(event).not.toHaveProperty(key);
    }
  });

  it("reads all-day items by their local dates; an end not after the start is the next local midnight", async () => {
    const day = longDay();
    const key = dateKey(day);
    const next = dateKey(addDays(day, 1));
    const events = [
      item({ id: "01", allDay: true, startLocal: "2025-03-14", endLocal: "2025-03-16" }),
      item({ id: "02", allDay: true, startLocal: key, endLocal: key }),
    ];
    const { outlook } = await setup({ ok: true, stores: [], events });
    const [span, empty] = (await outlook.outlookSync(source, 0, 1)).events;
    expect(span).toMatchObject({ allDay: true, start: new Date(2025, 2, 14).getTime(), end: new Date(2025, 2, 16).getTime(), startDate: "2025-03-14", endDate: "2025-03-16" });
    expect(empty).toMatchObject({ start: day, end: parseDateKey(next), startDate: key, endDate: next });
  });
});

describe("outlookAction", () => {
  const event = (remoteId?: string): Event => ({
    id: "e",
    uid: "u",
    sourceId: "outlook-local",
    title: "t",
    start: Date.UTC(2025, 2, 14, 9, 30),
    end: Date.UTC(2025, 2, 14, 10, 30),
    allDay: false,
    remoteId,
  });

  it("splits the entry and store ids and sends no store id when there is none", async () => {
    const { host, outlook } = await setup();
    await outlook.outlookAction({ ...source, autostart: true }, event("00EE01|0000AB"), "accept");
    await outlook.outlookAction(source, event("00EE01"), "open");
    await outlook.outlookAction(source, event("00EE01|"), "decline");
    expect(host.calls.map((call) => call.args)).toEqual([
      { action: "accept", entryId: "00EE01", storeId: "0000AB", start: "2025-03-14T09:30:00.000Z", autostart: true },
      { action: "open", entryId: "00EE01", start: "2025-03-14T09:30:00.000Z", autostart: false },
      { action: "decline", entryId: "00EE01", start: "2025-03-14T09:30:00.000Z", autostart: false },
    ]);
  });

  it("refuses an event without an Outlook id without calling the host", async () => {
    const { host, outlook } = await setup();
    await expect(outlook.outlookAction(source, event(), "accept")).rejects.toThrow("Evento sem identificador do Outlook");
    expect(host.calls).toEqual([]);
  });

  it.each([
    [{ ok: false, error: "NOTRUNNING" }, "O Outlook está fechado. A mostrar a última sincronização."],
    [{ ok: false, error: "OCCURRENCE" }, "Não foi possível encontrar esta ocorrência no Outlook. Abra o evento no Outlook para responder."],
    [{ ok: false, error: "The item was deleted" }, "The item was deleted"],
    [{ ok: false }, "Erro do Outlook"],
    ["<html>", "Resposta inesperada do Outlook"],
  ])("fails on %j", async (answer, message) => {
    const { outlook } = await setup(undefined, answer);
    const failure = await outlook.outlookAction(source, event("00EE01"), "tentative").catch((e: Error) => e);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(message);
    expect((failure as Error).name).toBe("Error");
  });

  it("is installed as the event actions' Outlook seam", async () => {
    const { outlook, adapters } = await setup();
    outlook.installOutlookSeams();
    expect(adapters.remoteSeams.outlookAction).toBe(outlook.outlookAction);
  });
});
