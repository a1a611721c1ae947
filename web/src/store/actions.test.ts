import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { bindActions, isDarkTheme } from "./actions";
import { createClientStore, initialClientState } from "./clientStore";
import type { NoteMeta } from "./records";
import { defaultSettings } from "./settings";

function setup() {
  const store = createClientStore(initialClientState(0, true));
  return { store, actions: bindActions(store) };
}

const meta = (over: Partial<NoteMeta> = {}): NoteMeta => ({
  title: "Reunião",
  start: 1,
  end: 2,
  allDay: false,
  sourceId: "local",
  projectId: null,
  attendees: [],
  updated: 0,
  ...over,
});

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 4, 6, 10, 0));
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("patchSettings", () => {
  it.each([
    ["an object", { hour12: true }],
    ["a function of the settings", () => ({ hour12: true })],
  ])("lays %s over a copy of the settings", (_, partial) => {
    const { store, actions } = setup();
    const before = store.getState().settings;
    actions.patchSettings(partial);
    const after = store.getState().settings;
    expect(after).not.toBe(before);
    expect(after.hour12).toBe(true);
    expect(after.clocks).toBe(before.clocks);
    expect(defaultSettings.hour12).toBe(false);
  });
});

describe("updateSource", () => {
  it("replaces only that source with a patched copy", () => {
    const { store, actions } = setup();
    const [local, holidays] = store.getState().settings.sources;
    actions.updateSource("hol-PT", { enabled: false });
    const [newLocal, newHolidays] = store.getState().settings.sources;
    expect(newLocal).toBe(local);
    expect(newHolidays).toEqual({ ...holidays, enabled: false });
  });
});

describe("updateCalendar", () => {
  it("patches the calendar and treats a missing list as empty", () => {
    const { store, actions } = setup();
    actions.patchSettings({
      sources: [
        { id: "g-1", kind: "google", name: "G", color: "#000000", enabled: true, calendars: [{ id: "c1", name: "A", color: "#111111", enabled: true }] },
        { id: "ics-1", kind: "ics", name: "I", color: "#000000", enabled: true },
      ],
    });
    actions.updateCalendar("g-1", "c1", { enabled: false });
    actions.updateCalendar("ics-1", "x", { enabled: false });
    const [google, ics] = store.getState().settings.sources;
    expect(google!.calendars).toEqual([{ id: "c1", name: "A", color: "#111111", enabled: false }]);
    expect(ics!.calendars).toEqual([]);
  });
});

describe("setView", () => {
  it("stores the view and shows the calendar page", () => {
    const { store, actions } = setup();
    actions.setPage("notes");
    actions.setView("month");
    expect(store.getState().settings.view).toBe("month");
    expect(store.getState().page).toBe("calendar");
  });
});

describe("setCursor", () => {
  it("keeps the local midnight of the instant", () => {
    const { store, actions } = setup();
    actions.setCursor(new Date(2024, 11, 24, 18, 30).getTime());
    expect(store.getState().cursor).toBe(new Date(2024, 11, 24).getTime());
  });
});

describe("selectEvent", () => {
  it("sets and clears the selection", () => {
    const { store, actions } = setup();
    actions.selectEvent("local:a");
    expect(store.getState().selectedId).toBe("local:a");
    actions.selectEvent(null);
    expect(store.getState().selectedId).toBeNull();
  });
});

describe("pushToast", () => {
  it("keeps the last four notices, the oldest dropped first", () => {
    const { store, actions } = setup();
    for (const text of ["1", "2", "3", "4", "5"]) actions.pushToast(text);
    expect(store.getState().toasts.map((t) => [t.id, t.text])).toEqual([
      [2, "2"],
      [3, "3"],
      [4, "4"],
      [5, "5"],
    ]);
  });

  it.each([
    ["info", 3500],
    ["error", 7000],
  ] as const)("removes an %s notice after %i ms", (kind, lifetime) => {
    const { store, actions } = setup();
    actions.pushToast("x", kind);
    vi.advanceTimersByTime(lifetime - 1);
    expect(store.getState().toasts).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(store.getState().toasts).toEqual([]);
  });

  it("keeps the action and leaves the state alone when the notice is already gone", () => {
    const { store, actions } = setup();
    const run = vi.fn();
    actions.pushToast("Evento eliminado", "info", { label: "Anular", run });
    expect(store.getState().toasts[0]).toEqual({ id: 1, text: "Evento eliminado", kind: "info", action: { label: "Anular", run } });
    store.setState({ toasts: [] });
    const listener = vi.fn();
    store.subscribe(listener);
    vi.advanceTimersByTime(3500);
    expect(listener).not.toHaveBeenCalled();
  });
});

describe("saveNote", () => {
  it("keeps the text as typed and changes both maps in one change", () => {
    const { store, actions } = setup();
    const listener = vi.fn();
    store.subscribe(listener);
    actions.saveNote("e1", "  ponto 1\n", meta());
    expect(store.getState().notes).toEqual({ e1: "  ponto 1\n" });
    expect(store.getState().noteMeta.e1).toEqual(meta({ updated: Date.now() }));
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("writes no metadata when none is given or stored", () => {
    const { store, actions } = setup();
    actions.saveNote("e1", "texto");
    expect(store.getState().noteMeta).toEqual({});
  });

  it("updates stored metadata even without new metadata", () => {
    const { store, actions } = setup();
    actions.saveNote("e1", "a", meta({ title: "Antes" }));
    vi.advanceTimersByTime(60_000);
    actions.saveNote("e1", "b", { title: "Depois" });
    expect(store.getState().noteMeta.e1).toMatchObject({ title: "Depois", start: 1, updated: Date.now() });
    vi.advanceTimersByTime(60_000);
    actions.saveNote("e1", "c");
    expect(store.getState().noteMeta.e1).toMatchObject({ title: "Depois", updated: Date.now() });
  });

  it.each([[""], ["   "], ["\n\t"]])("removes the note and its metadata for %j", (text) => {
    const { store, actions } = setup();
    actions.saveNote("e1", "a", meta());
    actions.saveNote("e2", "b", meta());
    actions.saveNote("e1", text);
    expect(store.getState().notes).toEqual({ e2: "b" });
    expect(Object.keys(store.getState().noteMeta)).toEqual(["e2"]);
  });
});

describe("isDarkTheme", () => {
  it.each([
    ["dark", false, true],
    ["light", true, false],
    ["system", true, true],
    ["system", false, false],
    ["other", true, true],
  ])("%s with a dark system preference %s → %s", (theme, systemDark, expected) => {
    vi.stubGlobal("matchMedia", (query: string) => ({ matches: systemDark && query === "(prefers-color-scheme: dark)" }));
    expect(isDarkTheme(theme)).toBe(expected);
  });

  it("is false for the system theme where there is no window", () => {
    expect(isDarkTheme("system")).toBe(false);
  });
});
