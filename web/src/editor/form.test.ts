import { describe, expect, it } from "vitest";
import { calendar, project, source } from "../model/records.fixture";
import type { EventDraft, LocalRecurrence } from "../model/records";
import { defaultLocalSource, defaultSettings } from "../store/settings";
import {
  calendarChoices,
  dialogTitleKey,
  draftError,
  draftToSave,
  editorParts,
  errorStands,
  openingDraft,
  projectOptions,
  projectValue,
  reminderOptions,
  repeatSummary,
  withProjectValue,
  zoneChoices,
} from "./form";

const google = source({ calendars: [calendar({ id: "team", name: "Equipa" }), calendar({ id: "ro", name: "Só ver", canEdit: false })] });
const microsoft = source({ id: "ms-1", kind: "microsoft", email: "eu@empresa.pt", calendars: [calendar({ id: "cal" })] });
const sources = [defaultLocalSource, google, microsoft];

function draft(over: Partial<EventDraft> = {}): EventDraft {
  return {
    title: "Reunião",
    start: new Date(2024, 4, 8, 10).getTime(),
    end: new Date(2024, 4, 8, 11).getTime(),
    allDay: false,
    target: "local",
    location: "",
    description: "",
    attendees: "",
    addMeeting: false,
    reminder: null,
    ...over,
  };
}

describe("editorParts", () => {
  const shown = (d: EventDraft) => {
    const parts = editorParts(d, sources);
    return (["scope", "repeat", "occurrenceNote", "meeting", "attendees", "color"] as const).filter((key) => parts[key]);
  };
  it.each<[string, EventDraft, string[]]>([
    ["a new local event", draft(), ["repeat", "color"]],
    ["a new Google event", draft({ target: "g-1/team" }), ["repeat", "meeting", "attendees"]],
    ["a new Microsoft event", draft({ target: "ms-1/cal" }), ["repeat", "meeting", "attendees"]],
    ["an existing local event", draft({ id: "local:a" }), ["repeat", "color"]],
    ["one occurrence of a local series", draft({ id: "local:a@1", masterId: "local:a", scope: "occurrence" }), ["scope", "color"]],
    ["the whole local series", draft({ id: "local:a@1", masterId: "local:a", scope: "series" }), ["scope", "repeat", "color"]],
    ["an existing Google event", draft({ id: "g:1", remoteId: "r1", target: "g-1/team" }), ["attendees"]],
    ["an occurrence of a Google series", draft({ id: "g:1", remoteId: "r1", target: "g-1/team", occurrence: true }), ["occurrenceNote", "attendees"]],
    ["a new draft for a calendar that is gone", draft({ target: "gone/x" }), []],
  ])("%s", (_, d, parts) => {
    expect(shown(d)).toEqual(parts);
  });

  it("titles the dialog for an edit, a focus block and a new event", () => {
    expect([draft({ id: "local:a", kind: "focus" }), draft({ kind: "focus" }), draft()].map(dialogTitleKey)).toEqual([
      "ed.edit",
      "focus.title",
      "ed.new",
    ]);
  });
});

describe("calendarChoices", () => {
  it("lists the edit targets for a new event", () => {
    expect(calendarChoices(draft(), sources).map((choice) => choice.value)).toEqual(["local", "g-1/team", "ms-1/cal"]);
  });

  it("adds an edited event's own read-only calendar, named after its source", () => {
    const choices = calendarChoices(draft({ id: "g:1", target: "g-1/ro" }), sources);
    expect(choices.at(-1)).toEqual({ value: "g-1/ro", label: "eu@exemplo.pt" });
    const outlook = source({ id: "outlook-local", kind: "outlook", name: "Outlook", email: undefined });
    expect(calendarChoices(draft({ id: "o:1", target: "outlook-local" }), [...sources, outlook]).at(-1)).toEqual({
      value: "outlook-local",
      label: "Outlook",
    });
  });
});

describe("draftError", () => {
  const noDays: LocalRecurrence = { freq: "weekly", interval: 1, byDay: [] };
  it.each<[string, EventDraft, boolean, string | null]>([
    ["a blank title comes first, before a bad range", draft({ title: "  ", end: draft().start }), true, "ed.errTitle"],
    ["an end equal to the start", draft({ end: draft().start }), true, "ed.errRange"],
    ["a bad range before a weekly rule without days", draft({ end: draft().start - 1, repeat: { ...noDays } }), true, "ed.errRange"],
    ["a weekly rule without days", draft({ repeat: { ...noDays } }), true, "rep.errDays"],
    ["a weekly rule without a day list", draft({ repeat: { freq: "weekly", interval: 1 } }), true, "rep.errDays"],
    ["a hidden repeat box is not checked", draft({ repeat: { ...noDays } }), false, null],
    ["a daily rule", draft({ repeat: { freq: "daily", interval: 1 } }), true, null],
    ["a plain event", draft(), true, null],
  ])("%s", (_, d, repeatShown, key) => {
    expect(draftError(d, repeatShown)).toBe(key);
  });

  it("sends no rule when the repeat box is hidden, so the stored one stays", () => {
    const d = draft({ repeat: null });
    expect("repeat" in draftToSave(d, false)).toBe(false);
    expect(draftToSave(d, true)).toBe(d);
  });
});

describe("errorStands", () => {
  const noDays: LocalRecurrence = { freq: "weekly", interval: 1, byDay: [] };
  it.each<[string, string, EventDraft, boolean, boolean]>([
    ["the title message, title still blank", "ed.errTitle", draft({ title: " " }), true, true],
    ["the title message once a title is typed", "ed.errTitle", draft({ title: "R" }), true, false],
    ["the title message once typed, though the range is now the fault", "ed.errTitle", draft({ end: draft().start }), true, false],
    ["the range message, end still at the start", "ed.errRange", draft({ end: draft().start }), true, true],
    ["the range message once the end is later", "ed.errRange", draft(), true, false],
    ["the days message, no day chosen", "rep.errDays", draft({ repeat: { ...noDays } }), true, true],
    ["the days message once a day is chosen", "rep.errDays", draft({ repeat: { ...noDays, byDay: [2] } }), true, false],
    ["the days message once the rule is daily", "rep.errDays", draft({ repeat: { freq: "daily", interval: 1 } }), true, false],
    ["a save failure stays until the next save", "Este calendário é só de leitura", draft(), true, true],
  ])("%s", (_, key, d, repeatShown, stands) => {
    expect(errorStands(key as never, d, repeatShown)).toBe(stands);
  });
});

describe("repeatSummary", () => {
  // Wednesday 6 May 2026, 10:00.
  const start = new Date(2026, 4, 6, 10).getTime();
  it.each<[string, LocalRecurrence, string | null]>([
    ["no day chosen: no summary beside the error", { freq: "weekly", interval: 1, byDay: [], count: 10 }, null],
    ["no day list", { freq: "weekly", interval: 2 }, null],
    ["the chosen days", { freq: "weekly", interval: 1, byDay: [4, 2], count: 10 }, "Semanalmente: terça, quinta, 10 vezes"],
    ["one chosen day", { freq: "weekly", interval: 1, byDay: [2] }, "Semanalmente: terça"],
    ["a daily rule has no days", { freq: "daily", interval: 1 }, "Todos os dias"],
  ])("%s", (_, rule, text) => {
    expect(repeatSummary(rule, start)).toBe(text);
  });
});

describe("openingDraft", () => {
  it("shows a stored weekly rule without days on the start's weekday and defaults the scope", () => {
    const opened = openingDraft(draft({ id: "local:a@1", masterId: "local:a", repeat: { freq: "weekly", interval: 1 } }));
    expect(opened.repeat).toEqual({ freq: "weekly", interval: 1, byDay: [3] });
    expect(opened.scope).toBe("occurrence");
    expect(draftError(opened, true)).toBeNull();
  });
});

describe("the project field", () => {
  const projects = [project({ id: "p1", name: "Site", client: "ACME" }), project({ id: "p2", name: "Interno" }), project({ id: "p3", archived: true })];

  it("offers automatic, no project and the projects that are not archived", () => {
    expect(projectOptions(projects)).toEqual([
      { value: "auto", label: "Automático" },
      { value: "none", label: "Sem projeto" },
      { value: "p:p1", label: "ACME: Site" },
      { value: "p:p2", label: "Interno" },
    ]);
    expect(projectOptions([project({ archived: true })])).toEqual([]);
  });

  it.each([
    ["automatic", "auto", undefined],
    ["no project", "none", ""],
    ["a project", "p:p1", "p1"],
  ])("%s", (_, value, projectId) => {
    const next = withProjectValue(draft({ projectId: "p2" }), value);
    expect(next.projectId).toBe(projectId);
    expect(Object.hasOwn(next, "projectId")).toBe(projectId !== undefined);
    expect(projectValue(next.projectId)).toBe(value);
  });

  it("shows automatic for an absent or reset choice", () => {
    expect([projectValue(undefined), projectValue(null)]).toEqual(["auto", "auto"]);
  });
});

describe("zoneChoices", () => {
  it("puts the local zone first with the clock's label, then each clock's zone once", () => {
    const clocks = [...defaultSettings.clocks, { id: "x", label: "Nova Iorque 2", tz: "America/New_York", lat: 0, lon: 0 }];
    expect(zoneChoices("Europe/Lisbon", clocks)).toEqual([
      { value: "Europe/Lisbon", label: "Lisboa (aqui)" },
      { value: "Europe/London", label: "Londres" },
      { value: "America/New_York", label: "Nova Iorque" },
      { value: "America/Sao_Paulo", label: "São Paulo" },
    ]);
  });

  it("names a local zone without a clock after its city, and offers nothing more without clocks", () => {
    expect(zoneChoices("America/Argentina/Buenos_Aires", [])).toEqual([
      { value: "America/Argentina/Buenos_Aires", label: "Buenos Aires (aqui)" },
    ]);
  });

  it("takes a clock saved under a legacy id of the local zone as the local zone", () => {
    const clocks = [{ id: "b", label: "Bangalore", tz: "Asia/Calcutta", lat: 0, lon: 0 }];
    expect(zoneChoices("Asia/Kolkata", clocks)).toEqual([{ value: "Asia/Kolkata", label: "Bangalore (aqui)" }]);
  });
});

describe("reminderOptions", () => {
  it("lists the minutes, 1440 as minutes, then no reminder", () => {
    expect(reminderOptions(null).map((choice) => choice.label)).toEqual([
      "0 min antes",
      "5 min antes",
      "10 min antes",
      "15 min antes",
      "30 min antes",
      "60 min antes",
      "120 min antes",
      "1440 min antes",
      "Sem lembrete",
    ]);
  });

  it("keeps an event's own offset that is not in the list", () => {
    expect(reminderOptions(20).map((choice) => choice.value)).toEqual(["0", "5", "10", "15", "20", "30", "60", "120", "1440", "none"]);
  });
});
