import { afterEach, describe, expect, it } from "vitest";
import { clockList } from "../clocks/clockList";
import { setLanguage } from "../i18n/translate";
import { event, project, settings, source } from "../model/records.fixture";
import type { Event } from "../model/records";
import {
  autoChoice,
  badges,
  detailsText,
  guestAddresses,
  isEditable,
  otherZoneRows,
  overlapsOf,
  projectChoice,
  projectOptions,
  whenText,
} from "./details";

afterEach(() => setLanguage("pt"));

const google = source({ id: "g", kind: "google" });
const microsoft = source({ id: "m", kind: "microsoft", email: "me@ms.pt" });
const outlook = source({ id: "o", kind: "outlook", email: "" });
const ics = source({ id: "i", kind: "ics", email: undefined });
const holidays = source({ id: "h", kind: "holidays", email: undefined, countsAsBusy: false });
const local = source({ id: "local", kind: "local", email: undefined });
const sets = settings({ sources: [local, google, microsoft, outlook, ics, holidays], myEmails: ["Eu@Exemplo.pt"] });

const at = (h: number, m = 0) => new Date(2024, 4, 8, h, m).getTime();

describe("isEditable", () => {
  it.each([
    ["a local event", { sourceId: "local" }, true],
    ["a Google event with canEdit and a remote id", { sourceId: "g", canEdit: true, remoteId: "r" }, true],
    ["a Microsoft event with canEdit and a remote id", { sourceId: "m", canEdit: true, remoteId: "r" }, true],
    ["a Google event without canEdit", { sourceId: "g", remoteId: "r" }, false],
    ["a Google event without a remote id", { sourceId: "g", canEdit: true }, false],
    ["an Outlook event", { sourceId: "o", canEdit: true, remoteId: "r" }, false],
    ["an ICS event", { sourceId: "i", canEdit: true, remoteId: "r" }, false],
    ["a holiday", { sourceId: "h", kind: "holiday" }, false],
  ] as const)("%s: %s", (_name, over, editable) => {
    expect(isEditable(event(over as Partial<Event>), sets)).toBe(editable);
  });
});

describe("guestAddresses", () => {
  it("leaves out my addresses in any case, every source's address and empty ones", () => {
    const ev = event({
      attendees: [{ email: "eu@exemplo.PT" }, { email: "ME@ms.pt" }, { email: "ana@x.pt" }, { name: "Sem email" }, { email: " " }],
    });
    expect(guestAddresses(ev, sets)).toEqual(["ana@x.pt"]);
  });
});

describe("badges", () => {
  const texts = (over: Partial<Event>) => badges(event(over), sets).map((badge) => badge.status ?? badge.text);
  it.each([
    ["holiday", { sourceId: "h", kind: "holiday", busy: false }, ["Feriado"]],
    ["out of office", { kind: "ooo" }, ["Ausente"]],
    ["focus time, free", { kind: "focus", busy: false }, ["Tempo de foco", "Livre"]],
    ["a recurring event", { recurring: true }, ["Repete-se"]],
    ["a local event's own status", { myStatus: "organizer" }, []],
    ["a read-only Google invitation accepted", { sourceId: "g", myStatus: "accepted" }, ["st-accepted"]],
    ["an answerable invitation", { sourceId: "g", myStatus: "needsAction", canRespond: true }, []],
    ["an ICS event declined", { sourceId: "i", myStatus: "declined" }, ["st-declined"]],
    ["status none", { sourceId: "i", myStatus: "none" }, []],
  ] as const)("%s", (_name, over, expected) => {
    expect(texts(over as Partial<Event>)).toEqual(expected);
  });

  it("labels the answer in the current language", () => {
    setLanguage("en");
    expect(badges(event({ sourceId: "o", myStatus: "tentative" }), sets).map((b) => b.text)).toEqual(["Tentative"]);
  });
});

describe("whenText and detailsText", () => {
  it.each([
    ["pt", "a one-day all-day event", { allDay: true, start: new Date(2024, 4, 8).getTime(), end: new Date(2024, 4, 9).getTime() }, "quarta-feira, 8 de maio de 2024"],
    ["pt", "a three-day all-day event", { allDay: true, start: new Date(2024, 4, 30).getTime(), end: new Date(2024, 5, 2).getTime() }, "30 de maio – 1 de junho de 2024"],
    ["en", "a timed event", { start: at(9), end: at(10) }, "Wednesday, 8 May 2024"],
  ] as const)("%s: %s", (language, _name, over, expected) => {
    setLanguage(language);
    expect(whenText(event(over))).toBe(expected);
  });

  it("lists title, day and times, location and meeting link", () => {
    const ev = event({
      title: "Revisão",
      start: at(9),
      end: at(10, 30),
      location: "Sala 2",
      meetingUrl: "https://meet.google.com/abc-defg-hij",
      meetingProvider: "Google Meet",
    });
    expect(detailsText(ev)).toBe("Revisão\nQuarta-feira, 8 de maio de 2024, 09:00–10:30\nLocal: Sala 2\nGoogle Meet: https://meet.google.com/abc-defg-hij");
  });

  it("leaves out an empty title and names a link without a provider 'Link'", () => {
    const ev = event({ title: "", allDay: true, start: new Date(2024, 4, 8).getTime(), end: new Date(2024, 4, 9).getTime(), meetingUrl: "https://x.pt/m" });
    expect(detailsText(ev)).toBe("Quarta-feira, 8 de maio de 2024\nLink: https://x.pt/m");
  });
});

describe("overlapsOf", () => {
  const me = event({ id: "me", title: "Eu", start: at(10), end: at(11) });
  const other = (id: string, over: Partial<Event> = {}) => event({ id, title: id, start: at(10, 30), end: at(11, 30), ...over });

  it("lists busy timed events that overlap, leaving out declined, free, all-day, touching and same-title-and-start ones", () => {
    const visible = [
      me,
      other("yes"),
      other("declined", { myStatus: "declined" }),
      other("free", { busy: false }),
      other("allday", { allDay: true }),
      other("holiday", { sourceId: "h", kind: "holiday" }),
      other("before", { start: at(9), end: at(10) }),
      other("after", { start: at(11), end: at(12) }),
      event({ id: "copy", title: "Eu", start: at(10), end: at(10, 45) }),
      other("inside", { start: at(10, 15), end: at(10, 20) }),
    ];
    expect(overlapsOf(me, visible, sets).map((e) => e.id)).toEqual(["yes", "inside"]);
  });

  it("shows the first five", () => {
    const visible = [me, ...Array.from({ length: 7 }, (_, i) => other(`o${i}`))];
    expect(overlapsOf(me, visible, sets).map((e) => e.id)).toEqual(["o0", "o1", "o2", "o3", "o4"]);
  });

  it.each([
    ["declined", { myStatus: "declined" }],
    ["all-day", { allDay: true }],
    ["free", { busy: false }],
  ] as const)("shows none for a %s event", (_name, over) => {
    const self = { ...me, ...over } as Event;
    expect(overlapsOf(self, [self, other("yes")], sets)).toEqual([]);
  });
});

describe("otherZoneRows", () => {
  const clocks = [
    { id: "c1", label: "Lisboa", tz: "Europe/Lisbon", lat: 0, lon: 0 },
    { id: "c2", label: "Nova Iorque", tz: "America/New_York", lat: 0, lon: 0 },
    { id: "c3", label: "Tóquio", tz: "Asia/Tokyo", lat: 0, lon: 0 },
  ];
  // Wednesday 8 May 2024, 14:00–15:00 UTC.
  const ev = event({ start: Date.UTC(2024, 4, 8, 14), end: Date.UTC(2024, 4, 8, 15) });

  it("shows the other zones' times, with hours outside work marked", () => {
    const shown = clockList(clocks, ev.start, "Europe/Lisbon");
    const rows = otherZoneRows(ev, shown, sets, "Europe/Lisbon");
    expect(rows.map((row) => [row.clock.label, row.range, row.offHours])).toEqual([
      ["Nova Iorque", "10:00–11:00", false],
      ["Tóquio", "23:00–00:00", true],
    ]);
  });

  it("leaves out the automatic local clock and shows nothing for all-day events", () => {
    const shown = clockList(clocks.slice(1), ev.start, "Europe/Paris");
    expect(otherZoneRows(ev, shown, sets, "Europe/Paris").map((row) => row.clock.label)).toEqual(["Nova Iorque", "Tóquio"]);
    expect(otherZoneRows({ ...ev, allDay: true }, shown, sets, "Europe/Paris")).toEqual([]);
  });
});

describe("projectChoice and projectOptions", () => {
  const p1 = project({ id: "p1", name: "Site", client: "ACME", keywords: ["revisão"] });
  const p2 = project({ id: "p2", name: "Interno" });
  const old = project({ id: "p3", name: "Antigo", archived: true });
  const ev = event({ id: "e1", uid: "u1", sourceId: "g", title: "Revisão do site" });

  it.each([
    ["no assignment", {}, autoChoice],
    ["its own key", { "ev:e1": "p2", "uid:g:u1": "p1" }, "p2"],
    ["the series key", { "uid:g:u1": "p1" }, "p1"],
    ["an explicit none", { "ev:e1": "" }, ""],
  ])("%s", (_name, eventProjects, value) => {
    expect(projectChoice(ev, settings({ eventProjects }))).toBe(value);
  });

  it("offers the automatic choice with its project, none, and the projects not archived", () => {
    expect(projectOptions(ev, [p1, p2, old])).toEqual([
      { value: autoChoice, label: "Automático: Site" },
      { value: "", label: "Sem projeto" },
      { value: "p1", label: "ACME: Site" },
      { value: "p2", label: "Interno" },
    ]);
    expect(projectOptions(event({ title: "Outra" }), [p2])[0]!.label).toBe("Automático (nenhum)");
  });
});
