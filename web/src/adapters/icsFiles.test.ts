import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHost, loadBridge } from "../bridge/fakeHost.fixture";
import { event, settings, source } from "../model/records.fixture";
import type { Event } from "../model/records";
import { fnvHash } from "../model/text";

const now = new Date(2025, 2, 14, 9, 0).getTime();

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(now);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function setup() {
  const host = fakeHost();
  host.answer("export_file", (args) => `/home/ana/Transferências/${String(args!.fileName)}`);
  await loadBridge(host);
  const files = await import("./icsFiles");
  const { clientStore } = await import("../store/clientStore");
  const exported = () =>
    host.calls.filter((call) => call.cmd === "export_file").map((call) => call.args as { fileName: string; content: string });
  return { files, clientStore, exported };
}

function feed(...events: string[][]): string {
  const body = events.flatMap((lines) => ["BEGIN:VEVENT", ...lines, "END:VEVENT"]);
  return ["BEGIN:VCALENDAR", "VERSION:2.0", ...body, "END:VCALENDAR", ""].join("\r\n");
}

describe("importIcs", () => {
  const text = feed(
    ["UID:one@x", "DTSTART:20250320T100000Z", "DTEND:20250320T110000Z", "SUMMARY:Uma", "ORGANIZER:mailto:rui@x.pt", "ATTENDEE;PARTSTAT=ACCEPTED:mailto:Ana@X.pt"],
    ["UID:series@x", "DTSTART:20250317T080000Z", "RRULE:FREQ=WEEKLY;COUNT=3", "SUMMARY:Série"],
    ["UID:old@x", "DTSTART:20230101T080000Z", "SUMMARY:Demasiado antiga"],
  );

  it("adds the file's events to the local calendar once, however often it is imported", async () => {
    const { files, clientStore } = await setup();
    const existing = event({ id: "local:a", uid: "local:a" });
    clientStore.setState({ localEvents: [existing], settings: settings({ myEmails: ["ana@x.pt"] }) });
    expect(await files.importIcs(text)).toBe(4);
    expect(await files.importIcs(text)).toBe(0);
    const local = clientStore.getState().localEvents;
    expect(local).toHaveLength(5);
    expect(local[0]).toBe(existing);
    const start = Date.UTC(2025, 2, 20, 10);
    const key = `imp:${fnvHash(`one@x|${start}`)}`;
    expect(local[1]).toMatchObject({ id: `local:${key}`, uid: key, sourceId: "local", title: "Uma", myStatus: "accepted", start });
    // Every occurrence of the series gets its own key; an event without my part is mine.
    expect(new Set(local.slice(2).map((e) => e.uid)).size).toBe(3);
    expect(local.slice(2).every((e) => e.myStatus === "organizer" && e.sourceId === "local" && !("calendarId" in e))).toBe(true);
  });

  it("skips events the local calendar already has by uid and start", async () => {
    const { files, clientStore } = await setup();
    const start = Date.UTC(2025, 2, 20, 10);
    clientStore.setState({ localEvents: [event({ uid: "one@x", start, end: start + 1 })] });
    expect(await files.importIcs(feed(["UID:one@x", "DTSTART:20250320T100000Z", "SUMMARY:Uma"]))).toBe(0);
  });

  it("reaches as far back and ahead as the longer of a year or two and the sync window", async () => {
    const { files, clientStore } = await setup();
    const lines = (uid: string, date: string) => [`UID:${uid}`, `DTSTART;VALUE=DATE:${date}`];
    const wide = feed(lines("past", "20240320"), lines("future", "20270301"), lines("far", "20280101"));
    expect(await files.importIcs(wide)).toBe(2);
    clientStore.setState({ localEvents: [], settings: settings({ syncFutureDays: 1200 }) });
    expect(await files.importIcs(wide)).toBe(3);
  });

  it("fails on a file that is no calendar and adds nothing", async () => {
    const { files, clientStore } = await setup();
    await expect(files.importIcs("hello")).rejects.toThrow("O endereço não devolveu um calendário ICS válido");
    expect(clientStore.getState().localEvents).toEqual([]);
  });
});

describe("exportIcs", () => {
  it("writes the local calendar as stored, series masters with their rules, under the local source's name", async () => {
    const { files, clientStore, exported } = await setup();
    const master = event({ id: "local:m", uid: "local:m", title: "Ginásio", rrule: { freq: "weekly" } });
    clientStore.setState({
      localEvents: [master],
      settings: settings({ sources: [source({ id: "local", kind: "local", name: "Casa" })] }),
    });
    expect(await files.exportIcs("local")).toBe("/home/ana/Transferências/orvalis-pessoal-2025-03-14.ics");
    const [{ fileName, content }] = exported();
    expect(fileName).toBe("orvalis-pessoal-2025-03-14.ics");
    expect(content).toContain("X-WR-CALNAME:Casa\r\n");
    expect(content).toContain("RRULE:FREQ=WEEKLY;BYDAY=MO\r\n");
    expect(content.match(/BEGIN:VEVENT/g)).toHaveLength(1);
  });

  it("writes the visible events from a week ago to 90 days ahead without holidays", async () => {
    const { files, clientStore, exported } = await setup();
    const day = (offset: number, hour = 10) => new Date(2025, 2, 14 + offset, hour).getTime();
    const shown = (uid: string, offset: number, over: Partial<Event> = {}) =>
      event({ uid, sourceId: "ics-1", start: day(offset), end: day(offset, 11), ...over });
    const holidays = source({ id: "hol-PT", kind: "holidays", accountId: undefined });
    clientStore.setState({
      settings: settings({ sources: [source({ id: "ics-1", kind: "ics" }), holidays, source({ id: "local", kind: "local" })] }),
      eventsBySource: {
        "ics-1": [shown("in", 3), shown("old", -8), shown("edge", -7), shown("late", 91), shown("feriado", 2, { kind: "holiday" })],
        "hol-PT": [event({ uid: "PT:Day", sourceId: "hol-PT", start: day(1), end: day(1, 11) })],
      },
      localEvents: [event({ id: "local:s", uid: "local:s", start: day(0), end: day(0, 11), rrule: { freq: "daily", count: 2 } })],
    });
    expect(await files.exportIcs("visible")).toBe("/home/ana/Transferências/orvalis-agenda-2025-03-14.ics");
    const [{ fileName, content }] = exported();
    expect(fileName).toBe("orvalis-agenda-2025-03-14.ics");
    expect(content).toContain("X-WR-CALNAME:orvalis\r\n");
    const uids = [...content.matchAll(/^UID:(.*)$/gm)].map((match) => match[1]!.trim());
    expect(uids).toEqual(["edge", expect.stringMatching(/^local:s-\d{8}T\d{6}Z$/), expect.stringMatching(/^local:s-/), "in"]);
  });
});

describe("exportEventIcs", () => {
  it.each([
    ["Reunião: 東京/Q3 — plano_final-2!", "Reunião 東京Q3  plano_final-2.ics"],
    ["  ???  ", "evento.ics"],
    ["", "evento.ics"],
    ["नमस्ते दुनिया", "नमस्ते दुनिया.ics"],
    ["x".repeat(50), `${"x".repeat(40)}.ics`],
  ])("names the file of %j %j", async (title, fileName) => {
    const { files, exported } = await setup();
    expect(await files.exportEventIcs(event({ title }))).toBe(`/home/ana/Transferências/${fileName}`);
    const [written] = exported();
    expect(written!.fileName).toBe(fileName);
    expect(written!.content).toContain(`X-WR-CALNAME:${title ? title.replace(/[;,]/g, "\\$&") : "orvalis"}`);
  });
});
