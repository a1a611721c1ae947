import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { expandLocalSeries } from "../events/recurrence";
import { dateKey, dayStartAfter, nextDayStart, parseDateKey } from "../i18n/dates";
import { clockChangeZones, inZone, zoneLoopTimeout } from "../i18n/dates.fixture";
import { flushHooks } from "./actions";
import { createClientStore, initialClientState, type ClientStore } from "./clientStore";
import { holdGoogleSecret } from "./googleSecret";
import { createPersistence, firstWindow, migrateGraphIds, reanchorEvents, rescueName, type PersistenceDeps } from "./persistence";
import type { Event } from "./records";
import { defaultSettings, mergeSettings, type Settings } from "./settings";

/** The host's store documents, with reads and writes that can fail or be held back. */
function documents(initial: Record<string, string> = {}) {
  const files = new Map(Object.entries(initial));
  const failRead = new Map<string, string>();
  const failWrite = new Map<string, string>();
  const writes: { name: string; content: string }[] = [];
  let hold: (() => void)[] | null = null;
  return {
    files,
    writes,
    failRead,
    failWrite,
    /** Keeps every write from ending until `release` is called. */
    holdWrites() {
      hold = [];
    },
    release() {
      const waiting = hold ?? [];
      hold = null;
      for (const go of waiting) go();
    },
    storeRead: vi.fn(async (name: string) => {
      const failure = failRead.get(name);
      if (failure !== undefined) throw failure;
      return files.get(name) ?? null;
    }),
    storeWrite: vi.fn(async (name: string, content: string) => {
      writes.push({ name, content });
      if (hold) await new Promise<void>((resolve) => hold!.push(resolve));
      const failure = failWrite.get(name);
      if (failure !== undefined) throw failure;
      files.set(name, content);
    }),
  };
}

function setup(initial: Record<string, string> = {}, slicing: Partial<PersistenceDeps> = {}, now = 0) {
  const docs = documents(initial);
  const store = createClientStore(initialClientState(now, true));
  const pushToast = vi.fn();
  const persistence = createPersistence(store, { storeRead: docs.storeRead, storeWrite: docs.storeWrite, pushToast, ...slicing });
  return { docs, store, pushToast, ...persistence };
}

const event = (over: Partial<Event> = {}): Event => ({
  id: "local:1",
  uid: "local:1",
  sourceId: "local",
  title: "Evento",
  start: 0,
  end: 0,
  allDay: false,
  ...over,
});

const local = (y: number, m: number, d: number, h = 0) => new Date(y, m - 1, d, h).getTime();
const microsoft = { id: "ms-1", kind: "microsoft" as const, name: "Trabalho", color: "#4F6BED", enabled: true };

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 4, 6, 10, 0, 0));
  holdGoogleSecret("");
});

afterEach(() => {
  vi.useRealTimers();
  flushHooks.clear();
  vi.restoreAllMocks();
});

describe("reanchorEvents", () => {
  it.each([
    ["takes the dates over the stored instants", { startDate: "2024-03-01", endDate: "2024-03-02", start: 5, end: 6 }, local(2024, 3, 1), local(2024, 3, 2)],
    ["ends a day after the start without an end date", { startDate: "2024-10-26" }, local(2024, 10, 26), local(2024, 10, 27)],
    ["moves an end not after the start to the next calendar day", { startDate: "2024-03-31", endDate: "2024-03-31" }, local(2024, 3, 31), local(2024, 4, 1)],
    ["keeps a span of several days", { startDate: "2024-12-30", endDate: "2025-01-02" }, local(2024, 12, 30), local(2025, 1, 2)],
  ])("%s", (_, fields, start, end) => {
    const [result] = reanchorEvents([event({ allDay: true, ...fields })]);
    expect(result).toMatchObject({ start, end });
  });

  it("leaves timed events and all-day events without dates as they are", () => {
    const timed = event({ start: 10, end: 20, startDate: "2024-03-01" });
    const undated = event({ allDay: true, start: 10, end: 20 });
    const [a, b] = reanchorEvents([timed, undated]);
    expect(a).toBe(timed);
    expect(b).toBe(undated);
  });
});

describe("an all-day series saved in one zone and loaded in another", { timeout: zoneLoopTimeout }, () => {
  // Daily from 5 March to 10 April 2024, over the spring changes of America,
  // Europe, Chile and Lord Howe. Deleted: 10 and 31 March; 6 April detached.
  const first = "2024-03-05";
  const days = 37;
  const deleted = ["2024-03-10", "2024-03-31"];
  const detachedDay = "2024-04-06";

  /** The local events document as the page writes it in the current zone. */
  function written(): string {
    const start = parseDateKey(first);
    const master = event({ id: "local:s", uid: "local:s", allDay: true, start, end: nextDayStart(start), startDate: first, endDate: dateKey(nextDayStart(start)), rrule: { freq: "daily", interval: 1, count: days } });
    const starts = new Map(expandLocalSeries([master], start, dayStartAfter(start, days)).map((o) => [o.startDate, o.start]));
    const detachedStart = parseDateKey(detachedDay);
    const detached = event({ id: "local:d", uid: "local:d", allDay: true, start: detachedStart, end: nextDayStart(detachedStart), startDate: detachedDay, endDate: dateKey(nextDayStart(detachedStart)) });
    const exdates = [...deleted, detachedDay].map((key) => starts.get(key)!);
    return JSON.stringify([{ ...master, rrule: { ...master.rrule, exdates } }, detached]);
  }

  it.each([
    ["the zone of the run", undefined],
    ["America/New_York", "America/New_York"],
    ["Pacific/Apia", "Pacific/Apia"],
    ["Asia/Kolkata", "Asia/Kolkata"],
  ])("written in %s keeps its deletions in every zone", async (_, savedIn) => {
    const text = await inZone(savedIn, written);
    const expected: string[] = [];
    for (let i = 0; i < days; i++) {
      const key = dateKey(dayStartAfter(parseDateKey(first), i));
      if (!deleted.includes(key) && key !== detachedDay) expected.push(key);
    }
    for (const loadedIn of [undefined, ...clockChangeZones, "Asia/Kolkata", "Pacific/Apia", "Pacific/Kiritimati", "America/Sao_Paulo"]) {
      await inZone(loadedIn, async () => {
        const { store, loadStores } = setup({ "local-events.json": text });
        await loadStores();
        const where = `loaded in ${loadedIn ?? process.env.TZ}`;
        const [master, detached] = store.getState().localEvents;
        expect(master!.start, where).toBe(parseDateKey(first));
        const shown = expandLocalSeries([master!], parseDateKey("2024-03-01"), parseDateKey("2024-05-01"));
        expect(shown.map((o) => o.startDate), where).toEqual(expected);
        expect(detached, where).toMatchObject({ start: parseDateKey(detachedDay), end: nextDayStart(parseDateKey(detachedDay)) });
      });
    }
  });

  it("leaves the exceptions of timed series as they are", () => {
    const timed = event({ start: 1_000, end: 2_000, startDate: "2024-03-01", rrule: { freq: "daily", exdates: [87_401_000] } });
    expect(reanchorEvents([timed])[0]).toBe(timed);
  });
});

describe("migrateGraphIds", () => {
  const settings = (over: Partial<Settings> = {}): Settings => mergeSettings({ sources: [defaultSettings.sources[0], microsoft], ...over });

  it("moves four-part Microsoft ids to three parts; the value under the three-part key wins", () => {
    const result = migrateGraphIds({
      settings: settings({ eventProjects: { "ev:ms-1:a:b:1700000000000": "p1", "uid:ms-1:x": "p2", "ev:ms-1:c:d:99": "p3", "ev:ms-1:c:d": "p4" } }),
      cache: {
        "ms-1": [event({ id: "ms-1:a:b:1700000000000" }), event({ id: "ms-1:e:f" })],
        "ics-1": [event({ id: "ics-1:a:1700000000000" })],
      },
      notes: { "ms-1:a:b:1700000000000": "velha", "ms-1:c:d:1": "perde", "ms-1:c:d": "ganha", "ms-1:g:h:x1": "fica" },
      noteMeta: {},
    });
    expect(result.notes).toEqual({ "ms-1:a:b": "velha", "ms-1:c:d": "ganha", "ms-1:g:h:x1": "fica" });
    expect(result.settings.eventProjects).toEqual({ "ev:ms-1:a:b": "p1", "uid:ms-1:x": "p2", "ev:ms-1:c:d": "p4" });
    expect(result.cache["ms-1"]!.map((e) => e.id)).toEqual(["ms-1:a:b", "ms-1:e:f"]);
    expect(result.cache["ics-1"]!.map((e) => e.id)).toEqual(["ics-1:a:1700000000000"]);
  });

  it("changes nothing without Microsoft sources", () => {
    const parts = { settings: mergeSettings(undefined), cache: {}, notes: { "ms-1:a:b:1": "x" }, noteMeta: {} };
    expect(migrateGraphIds(parts)).toBe(parts);
  });
});

describe("rescueName", () => {
  it("passes the store-name rule", () => {
    const name = rescueName("events-cache.json", new Date(2024, 4, 6, 9, 5, 7).getTime());
    expect(name).toBe("events-cache.damaged-20240506-090507.json");
    expect(name).toMatch(/^[A-Za-z0-9._-]{1,64}$/);
    expect(name).not.toContain("..");
  });
});

describe("loadStores", () => {
  it("on a first start gives the defaults, is loaded and writes nothing", async () => {
    const { docs, store, loadStores, watchStores, pushToast } = setup();
    await loadStores();
    watchStores();
    await vi.runAllTimersAsync();
    const state = store.getState();
    expect(state.loaded).toBe(true);
    expect(state.settings).toEqual(defaultSettings);
    expect(state.settings.eventProjects).not.toBe(defaultSettings.eventProjects);
    expect(docs.storeRead).toHaveBeenCalledTimes(8);
    expect(docs.writes).toEqual([]);
    expect(pushToast).not.toHaveBeenCalled();
  });

  it("reads the documents in parallel and fills the store in one change", async () => {
    const { docs, store, loadStores } = setup({
      "settings.json": JSON.stringify({ language: "en", sources: [microsoft], google: { clientId: "c", clientSecret: "s" } }),
      "events-cache.json": JSON.stringify({
        "ms-1": [event({ id: "ms-1:a:b:123", sourceId: "ms-1" }), event({ id: "ms-1:x:y", allDay: true, startDate: "2024-03-01", endDate: "2024-03-02", start: 1, end: 2 })],
      }),
      "local-events.json": JSON.stringify([event({ allDay: true, startDate: "2024-05-10", start: 0, end: 0 })]),
      "notes.json": JSON.stringify({ "ms-1:a:b:123": "nota" }),
      "notes-meta.json": JSON.stringify({ "ms-1:a:b:123": { title: "T" } }),
      "state.json": JSON.stringify({ sync: { "ms-1": { state: "syncing", lastSync: 5 }, "hol-PT": { state: "ok" } }, onboardingDismissed: true }),
      "bookmarks.json": JSON.stringify([{ id: "b1" }]),
      "shares.json": JSON.stringify([{ id: "s1" }]),
    });
    let started = 0;
    docs.storeRead.mockImplementation(async (name) => {
      started++;
      await Promise.resolve();
      expect(started).toBe(8);
      return docs.files.get(name) ?? null;
    });
    const listener = vi.fn();
    store.subscribe(listener);
    await loadStores();
    expect(listener).toHaveBeenCalledTimes(1);
    const s = store.getState();
    expect(s.settings.language).toBe("en");
    expect(s.settings.sources.map((x) => x.id)).toEqual(["local", "ms-1"]);
    expect(s.settings.google).toEqual({ clientId: "c" });
    expect(s.eventsBySource["ms-1"]!.map((e) => e.id)).toEqual(["ms-1:a:b", "ms-1:x:y"]);
    expect(s.eventsBySource["ms-1"]![1]).toMatchObject({ start: local(2024, 3, 1), end: local(2024, 3, 2) });
    expect(s.localEvents[0]).toMatchObject({ start: local(2024, 5, 10), end: local(2024, 5, 11) });
    expect(s.notes).toEqual({ "ms-1:a:b": "nota" });
    expect(s.noteMeta).toEqual({ "ms-1:a:b": { title: "T" } });
    expect(s.sync).toEqual({ "ms-1": { state: "idle", lastSync: 5 }, "hol-PT": { state: "ok" } });
    expect(s).toMatchObject({ unread: {}, weather: null, clockWeather: {}, onboardingDismissed: true });
    expect(s.bookmarks).toEqual([{ id: "b1" }]);
    expect(s.shares).toEqual([{ id: "s1" }]);
  });

  it.each([["   "], [""], ["null"]])("takes a document holding %j as missing, without a notice", async (text) => {
    const { docs, store, loadStores, pushToast } = setup({ "notes.json": text, "settings.json": text });
    await loadStores();
    expect(store.getState().notes).toEqual({});
    expect(store.getState().settings).toEqual(defaultSettings);
    expect(pushToast).not.toHaveBeenCalled();
    expect(docs.writes).toEqual([]);
  });

  it.each([
    ["text that does not parse", "settings.json", '{"language": "en",'],
    ["a list where an object belongs", "notes.json", '["a"]'],
    ["an object where a list belongs", "local-events.json", '{"a":1}'],
  ])("saves %s once, unchanged, beside the document and then allows writes", async (_, file, text) => {
    const { docs, store, loadStores, watchStores, pushToast } = setup({ [file]: text });
    await loadStores();
    const copy = rescueName(file);
    expect(docs.writes[0]).toEqual({ name: copy, content: text });
    expect(pushToast).toHaveBeenCalledTimes(1);
    expect(pushToast.mock.calls[0]![0]).toContain(copy);
    expect(pushToast.mock.calls[0]![1]).toBe("error");
    expect(store.getState().loaded).toBe(true);
    watchStores();
    store.setState({ settings: { ...store.getState().settings, hour12: true }, notes: { a: "b" }, localEvents: [] });
    await vi.runAllTimersAsync();
    expect(docs.files.get(file)).not.toBe(text);
  });

  it.each([
    ["settings.json", '{"language": "en",', (s: ClientStore) => s.settings, defaultSettings],
    ["notes.json", '["a"]', (s: ClientStore) => s.notes, {}],
    ["local-events.json", '{"a":1}', (s: ClientStore) => s.localEvents, []],
  ])("replaces a rescued %s with its starting content, so the next start rescues nothing", async (file, text, part, empty) => {
    const first = setup({ [file]: text });
    await first.loadStores();
    await first.flushSaves();
    expect(first.docs.writes.map((w) => w.name)).toEqual([rescueName(file), file]);
    expect(JSON.parse(first.docs.files.get(file)!)).toEqual(empty);
    expect(first.docs.files.get(rescueName(file))).toBe(text);

    vi.setSystemTime(new Date(2024, 4, 7, 9, 0, 0));
    const second = setup(Object.fromEntries(first.docs.files));
    await second.loadStores();
    second.watchStores();
    await vi.runAllTimersAsync();
    expect(second.pushToast).not.toHaveBeenCalled();
    expect(second.docs.writes).toEqual([]);
    expect(part(second.store.getState())).toEqual(empty);
  });

  describe("entries that are not records of the right shape", () => {
    const ms = (id: string) => event({ id, sourceId: "ms-1" });
    it.each([
      [
        "a null source beside a Microsoft one",
        "settings.json",
        { language: "en", sources: [null, microsoft, { id: "x" }, 7], clocks: [null, { id: "c", label: "C", tz: "Asia/Tokyo", lat: 0, lon: 0 }] },
        (s: ClientStore) => [s.settings.language, s.settings.sources.map((x) => x.id), s.settings.clocks.map((c) => c.tz)],
        ["en", ["local", "ms-1"], ["Asia/Tokyo"]],
      ],
      [
        "a list that is no list and a null calendar",
        "settings.json",
        { sources: [{ ...microsoft, calendars: [null, { id: "cal", name: "Cal" }] }], projects: { a: 1 }, workDays: [1, null, 3] },
        (s: ClientStore) => [s.settings.sources[1]!.calendars, s.settings.projects, s.settings.workDays],
        [[{ id: "cal", name: "Cal" }], [], [1, 3]],
      ],
      [
        "a null event and a cache entry that is an object",
        "events-cache.json",
        { "ms-1": [null, ms("ms-1:a:b:123"), { id: "ms-1:no-times" }], "ics-1": { id: "e" }, "ics-2": [] },
        (s: ClientStore) => s.eventsBySource,
        { "ms-1": [ms("ms-1:a:b")], "ics-2": [] },
      ],
      [
        "null and numbers among local events",
        "local-events.json",
        [null, 5, "x", event({ id: "local:2" })],
        (s: ClientStore) => s.localEvents.map((e) => e.id),
        ["local:2"],
      ],
      ["a note that is no text", "notes.json", { a: "nota", b: null, c: { x: 1 } }, (s: ClientStore) => s.notes, { a: "nota" }],
      ["a note record that is null", "notes-meta.json", { a: null, b: { title: "T" } }, (s: ClientStore) => s.noteMeta, { b: { title: "T" } }],
      ["null bookmarks and shares", "bookmarks.json", [null, { id: "b1" }, []], (s: ClientStore) => s.bookmarks, [{ id: "b1" }]],
      ["a share that is a text", "shares.json", ["s", { id: "s1" }], (s: ClientStore) => s.shares, [{ id: "s1" }]],
      [
        "null sync entries and unread counts that are no list",
        "state.json",
        { sync: { a: null, b: { state: "syncing" } }, unread: { a: { count: 1 }, b: [null, { id: "u" }] }, clockWeather: 3, weather: "sol" },
        (s: ClientStore) => [s.sync, s.unread, s.clockWeather, s.weather],
        [{ b: { state: "idle" } }, { b: [{ id: "u" }] }, {}, null],
      ],
    ])("%s: left out with one notice, the original kept, once over two starts", async (_, file, content, part, expected) => {
      const settings: Record<string, string> = file === "settings.json" ? {} : { "settings.json": JSON.stringify({ sources: [defaultSettings.sources[0], microsoft] }) };
      const text = JSON.stringify(content);
      const first = setup({ ...settings, [file]: text });
      await expect(first.loadStores()).resolves.toBeUndefined();
      expect(first.store.getState().loaded).toBe(true);
      expect(part(first.store.getState())).toEqual(expected);
      expect(first.pushToast).toHaveBeenCalledTimes(1);
      const [notice, kind] = first.pushToast.mock.calls[0]!;
      expect(kind).toBe("error");
      expect(notice).toContain(file);
      expect(notice).toContain(rescueName(file));
      await first.flushSaves();
      expect(first.docs.files.get(rescueName(file))).toBe(text);
      expect(first.docs.writes.map((w) => w.name)).toEqual([rescueName(file), file]);

      const second = setup(Object.fromEntries(first.docs.files));
      await second.loadStores();
      await second.flushSaves();
      expect(second.pushToast).not.toHaveBeenCalled();
      expect(second.docs.writes).toEqual([]);
      expect(part(second.store.getState())).toEqual(expected);
    });

    it("keeps the document untouched in this run when its copy cannot be saved", async () => {
      const { docs, store, loadStores, watchStores, flushSaves, pushToast } = setup({ "local-events.json": "[null]" });
      docs.failWrite.set(rescueName("local-events.json"), "Disco cheio");
      await loadStores();
      expect(store.getState().localEvents).toEqual([]);
      expect(pushToast.mock.calls[0]![0]).toContain("Disco cheio");
      watchStores();
      store.setState({ localEvents: [event()] });
      await vi.runAllTimersAsync();
      await flushSaves();
      expect(docs.files.get("local-events.json")).toBe("[null]");
    });
  });

  it("never writes a damaged document whose copy could not be saved", async () => {
    const { docs, store, loadStores, watchStores, flushSaves, pushToast } = setup({ "notes.json": "{oops" });
    docs.failWrite.set(rescueName("notes.json"), "Disco cheio");
    await loadStores();
    expect(pushToast.mock.calls[0]![0]).toContain("Disco cheio");
    watchStores();
    store.setState({ notes: { e1: "novo" } });
    await vi.runAllTimersAsync();
    await flushSaves();
    expect(docs.files.get("notes.json")).toBe("{oops");
    expect(docs.writes.filter((w) => w.name === "notes.json")).toEqual([]);
  });

  it("never writes a document whose read failed in this run, and says so", async () => {
    const { docs, store, loadStores, watchStores, flushSaves, clearEventCache, pushToast } = setup({
      "settings.json": '{"language":"en"}',
      "events-cache.json": "{}",
    });
    docs.failRead.set("settings.json", "Acesso negado");
    docs.failRead.set("events-cache.json", "Acesso negado");
    await loadStores();
    expect(store.getState().settings).toEqual(defaultSettings);
    expect(pushToast).toHaveBeenCalledTimes(2);
    expect(pushToast.mock.calls[0]![0]).toContain("settings.json");
    expect(pushToast.mock.calls[0]![0]).toContain("Acesso negado");
    watchStores();
    store.setState({ settings: { ...store.getState().settings, hour12: true }, notes: { a: "b" } });
    await vi.runAllTimersAsync();
    await flushSaves();
    await expect(clearEventCache()).rejects.toThrow("events-cache.json");
    expect(docs.writes.map((w) => w.name)).toEqual(["notes.json"]);
    expect(docs.files.get("settings.json")).toBe('{"language":"en"}');
  });
});

describe("watchStores", () => {
  async function loaded(initial: Record<string, string> = {}) {
    const ctx = setup(initial);
    await ctx.loadStores();
    ctx.watchStores();
    return ctx;
  }

  it("writes nothing for changes made before the store is loaded", async () => {
    const { docs, store, watchStores } = setup();
    watchStores();
    store.setState({ notes: { a: "b" } });
    await vi.runAllTimersAsync();
    expect(docs.writes).toEqual([]);
  });

  it.each([
    ["settings", (s: ReturnType<typeof setup>["store"]) => s.setState({ settings: { ...s.getState().settings, hour12: true } }), "settings.json", 400],
    ["eventsBySource", (s: ReturnType<typeof setup>["store"]) => s.setState({ eventsBySource: { x: [] } }), "events-cache.json", 3000],
    ["localEvents", (s: ReturnType<typeof setup>["store"]) => s.setState({ localEvents: [] }), "local-events.json", 300],
    ["notes", (s: ReturnType<typeof setup>["store"]) => s.setState({ notes: {} }), "notes.json", 600],
    ["noteMeta", (s: ReturnType<typeof setup>["store"]) => s.setState({ noteMeta: {} }), "notes-meta.json", 600],
    ["bookmarks", (s: ReturnType<typeof setup>["store"]) => s.setState({ bookmarks: [] }), "bookmarks.json", 400],
    ["shares", (s: ReturnType<typeof setup>["store"]) => s.setState({ shares: [] }), "shares.json", 400],
    ["weather", (s: ReturnType<typeof setup>["store"]) => s.setState({ weather: null, clockWeather: {} }), "state.json", 2000],
    ["onboardingDismissed", (s: ReturnType<typeof setup>["store"]) => s.setState({ onboardingDismissed: true }), "state.json", 2000],
  ] as const)("a new %s writes %s after %i ms", async (_, change, file, delay) => {
    const { docs, store } = await loaded();
    change(store);
    await vi.advanceTimersByTimeAsync(delay - 1);
    expect(docs.writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(docs.writes.map((w) => w.name)).toEqual([file]);
  });

  it("compares by identity: an equal copy still writes, an unpersisted change does not", async () => {
    const { docs, store } = await loaded();
    store.setState({ page: "notes", toasts: [], now: 5 });
    await vi.runAllTimersAsync();
    expect(docs.writes).toEqual([]);
    store.setState({ notes: { ...store.getState().notes } });
    await vi.runAllTimersAsync();
    expect(docs.writes.map((w) => w.name)).toEqual(["notes.json"]);
  });

  it("postpones the write on every change and sends the content of the moment it runs", async () => {
    const { docs, store } = await loaded();
    store.setState({ notes: { a: "1" } });
    await vi.advanceTimersByTimeAsync(500);
    store.setState({ notes: { a: "12" } });
    await vi.advanceTimersByTimeAsync(500);
    expect(docs.writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(100);
    expect(docs.writes).toEqual([{ name: "notes.json", content: '{"a":"12"}' }]);
  });

  it("builds state.json from its five fields at write time", async () => {
    const { docs, store } = await loaded();
    store.setState({ sync: { local: { state: "ok" } } });
    store.setState({ onboardingDismissed: true, page: "settings" });
    await vi.advanceTimersByTimeAsync(2000);
    expect(docs.writes).toHaveLength(1);
    expect(JSON.parse(docs.writes[0]!.content)).toEqual({
      sync: { local: { state: "ok" } },
      unread: {},
      weather: null,
      clockWeather: {},
      onboardingDismissed: true,
    });
  });

  it("never writes the Google client secret into settings.json", async () => {
    const { docs, store } = await loaded({ "settings.json": '{"google":{"clientId":"c","clientSecret":"s"}}' });
    store.setState({ settings: { ...store.getState().settings, hour12: true } });
    await vi.runAllTimersAsync();
    expect(docs.files.get("settings.json")).not.toContain("clientSecret");
  });

  it("starts a write only after the previous write of the document has ended, with the newest content", async () => {
    const { docs, store, flushSaves } = await loaded();
    docs.holdWrites();
    store.setState({ notes: { a: "1" } });
    await vi.advanceTimersByTimeAsync(600);
    expect(docs.writes.map((w) => w.content)).toEqual(['{"a":"1"}']);
    store.setState({ notes: { a: "2" } });
    const flushed = flushSaves();
    store.setState({ notes: { a: "3" } });
    const flushedAgain = flushSaves();
    await vi.advanceTimersByTimeAsync(0);
    expect(docs.writes.map((w) => w.content)).toEqual(['{"a":"1"}']);
    docs.release();
    await flushed;
    await flushedAgain;
    expect(docs.writes.map((w) => w.content)).toEqual(['{"a":"1"}', '{"a":"3"}']);
    expect(docs.files.get("notes.json")).toBe('{"a":"3"}');
  });

  it("shows a failed write once until a write of that document succeeds again", async () => {
    const { docs, store, pushToast } = await loaded();
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    docs.failWrite.set("notes.json", "Disco cheio");
    for (const text of ["1", "2"]) {
      store.setState({ notes: { a: text } });
      await vi.runAllTimersAsync();
    }
    expect(pushToast).toHaveBeenCalledTimes(1);
    expect(pushToast.mock.calls[0]).toEqual([expect.stringContaining("notes.json"), "error"]);
    expect(consoleError).toHaveBeenCalledWith("save failed", "notes.json", "Disco cheio");
    docs.failWrite.delete("notes.json");
    store.setState({ notes: { a: "3" } });
    await vi.runAllTimersAsync();
    docs.failWrite.set("notes.json", "Disco cheio");
    store.setState({ notes: { a: "4" } });
    await vi.runAllTimersAsync();
    expect(pushToast).toHaveBeenCalledTimes(2);
    expect(store.getState().notes).toEqual({ a: "4" });
  });
});

describe("flushSaves", () => {
  it("runs the flush hooks, then writes every pending document at once", async () => {
    const { docs, store, loadStores, watchStores, flushSaves } = setup();
    await loadStores();
    watchStores();
    flushHooks.add(() => {
      throw new Error("editor gone");
    });
    flushHooks.add(() => store.setState({ notes: { e1: "escrito à pressa" } }));
    store.setState({ bookmarks: [{ id: "b1", projectId: null, title: "b1", url: "https://b1.pt", created: 0 }] });
    await flushSaves();
    expect(docs.writes.map((w) => w.name).sort()).toEqual(["bookmarks.json", "notes.json"]);
    expect(docs.files.get("notes.json")).toBe('{"e1":"escrito à pressa"}');
    await vi.runAllTimersAsync();
    expect(docs.writes).toHaveLength(2);
  });

  it("ignores failed writes", async () => {
    const { docs, store, loadStores, watchStores, flushSaves } = setup();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await loadStores();
    watchStores();
    docs.failWrite.set("shares.json", "x");
    store.setState({ shares: [] });
    await expect(flushSaves()).resolves.toBeUndefined();
  });
});

describe("clearEventCache", () => {
  it("empties the cache, the sync state and the unread counts and writes {} at once", async () => {
    const { docs, store, loadStores, watchStores, clearEventCache } = setup({
      "events-cache.json": '{"g-1":[]}',
      "state.json": '{"sync":{"g-1":{"state":"ok"}},"unread":{"g-1":[]}}',
    });
    await loadStores();
    watchStores();
    await clearEventCache();
    expect(docs.writes[0]).toEqual({ name: "events-cache.json", content: "{}" });
    expect(store.getState()).toMatchObject({ eventsBySource: {}, sync: {}, unread: {} });
    await vi.runAllTimersAsync();
    expect(docs.writes.map((w) => w.name).sort()).toEqual(["events-cache.json", "events-cache.json", "state.json"]);
  });

  it("passes a failure of its write to the caller", async () => {
    const { docs, loadStores, clearEventCache, pushToast } = setup();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await loadStores();
    docs.failWrite.set("events-cache.json", "Disco cheio");
    await expect(clearEventCache()).rejects.toBe("Disco cheio");
    expect(pushToast).not.toHaveBeenCalled();
  });
});

describe("a large event cache", () => {
  const cursor = local(2024, 5, 6, 10);

  /** Later tasks held until the test runs them, one at a time. */
  function tasks() {
    const queue: { run: () => void; afterFrame: boolean }[] = [];
    return {
      queue,
      later: (run: () => void, afterFrame: boolean) => void queue.push({ run, afterFrame }),
      runOne: () => queue.shift()!.run(),
      runAll() {
        let n = 0;
        while (queue.length > 0) {
          queue.shift()!.run();
          n++;
        }
        return n;
      },
    };
  }

  // Two feeds and a Microsoft account over a year around the cursor, in no
  // order, with all-day events on the zone's own midnights (clock-change days
  // among them) and texts with every kind of character.
  function cacheDocument(): string {
    const texts = ['Reunião "plenária" às 9h', "Ünïcødé ✓ 🎉 日本語", "back\\slash / tab\t nl\n", "\u2028\u2029 \u0001 <b>&amp;</b>", ""];
    const cache: Record<string, Event[]> = { "ics-a": [], "ms-1": [], "ics-b": [] };
    const ids = Object.keys(cache);
    let seed = 11;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    for (let i = 0; i < 300; i++) {
      const sourceId = ids[i % 3]!;
      const offset = Math.floor((random() - 0.5) * 360);
      const base = dayStartAfter(startOfDayLocal(cursor), offset);
      const id = sourceId === "ms-1" ? `ms-1:cal:${i}` : `${sourceId}:${i}`;
      if (i % 7 === 0) {
        const startDate = dateKey(base);
        const endDate = dateKey(dayStartAfter(base, 1 + (i % 3)));
        cache[sourceId]!.push({
          id, uid: `u${i}`, sourceId, title: texts[i % texts.length]!, start: parseDateKey(startDate), end: parseDateKey(endDate),
          allDay: true, startDate, endDate, kind: "event",
        });
      } else {
        const start = base + Math.floor(random() * 96) * 900_000;
        cache[sourceId]!.push({
          id, uid: `u${i}`, sourceId, title: texts[i % texts.length]!, start, end: start + 3_600_000, allDay: false,
          ...(i % 2 ? { location: "Sala 2", status: "confirmed", myStatus: "accepted" } : { attendees: [{ email: "a@b.pt", status: "accepted" }] }),
        });
      }
    }
    return JSON.stringify(cache);
  }
  const startOfDayLocal = (t: number) => {
    const d = new Date(t);
    return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  };
  const settingsDoc = JSON.stringify({ sources: [microsoft, { id: "ics-a", kind: "ics" }, { id: "ics-b", kind: "ics" }] });
  const docsOf = (cache: string) => ({ "settings.json": settingsDoc, "events-cache.json": cache });
  /** The lists a load of the whole cache in one step gives. */
  const loadedAtOnce = async (text: string) => {
    const whole = setup(docsOf(text), { sliceFrom: Number.POSITIVE_INFINITY }, cursor);
    await whole.loadStores();
    return whole.store.getState().eventsBySource;
  };

  it("shows the events near the cursor first, then all of them in stored order, as a load at once does", async () => {
    const text = cacheDocument();
    const full = await loadedAtOnce(text);

    const run = tasks();
    const sliced = setup(docsOf(text), { sliceFrom: 100, sliceSize: 37, later: run.later }, cursor);
    await sliced.loadStores();
    sliced.watchStores();
    const { from, to } = firstWindow(cursor);
    const first = sliced.store.getState().eventsBySource;
    for (const [sourceId, list] of Object.entries(full)) {
      const near = list.filter((e) => e.start < to && e.end > from);
      expect(first[sourceId]).toEqual(near);
      expect(near.length).toBeGreaterThan(0);
      expect(near.length).toBeLessThan(list.length);
    }
    expect(sliced.store.getState().loaded).toBe(true);
    // The first slice waits for the first frame; the others follow task by task.
    expect(run.queue.map((task) => task.afterFrame)).toEqual([true]);
    expect(run.runAll()).toBeGreaterThan(3);
    expect(sliced.store.getState().eventsBySource).toEqual(full);
    expect(JSON.stringify(sliced.store.getState().eventsBySource)).toBe(JSON.stringify(full));
    // Filling in the rest is part of the load: nothing is written back.
    await vi.runAllTimersAsync();
    expect(sliced.docs.writes).toEqual([]);
  });

  it.each([
    ["after every slice has run", true],
    ["when the cache changes before the slices have run", false],
  ])("writes back the document it read, byte for byte, %s", async (_, slicesFirst) => {
    const text = cacheDocument();
    const run = tasks();
    const app = setup(docsOf(text), { sliceFrom: 100, sliceSize: 50, later: run.later }, cursor);
    await app.loadStores();
    app.watchStores();
    if (slicesFirst) run.runAll();
    app.store.setState((s) => ({ eventsBySource: { ...s.eventsBySource } }));
    await app.flushSaves();
    expect(app.docs.writes.map((w) => w.name)).toEqual(["events-cache.json"]);
    expect(app.docs.writes[0]!.content).toBe(text);
  });

  it("completes the rest before a change of the cache, and keeps a list replaced by a synchronisation", async () => {
    const text = cacheDocument();
    const full = await loadedAtOnce(text);

    const run = tasks();
    const app = setup(docsOf(text), { sliceFrom: 100, later: run.later }, cursor);
    await app.loadStores();
    const fresh = [event({ id: "ics-b:new", sourceId: "ics-b" })];
    // An edit of one event of a list: it sees every event of that list.
    app.store.setState((s) => ({
      eventsBySource: { ...s.eventsBySource, "ics-b": fresh, "ics-a": s.eventsBySource["ics-a"]!.map((e) => ({ ...e, title: "x" })) },
    }));
    const state = app.store.getState().eventsBySource;
    expect(state["ics-b"]).toBe(fresh);
    expect(state["ics-a"]!.map((e) => e.id)).toEqual(full["ics-a"]!.map((e) => e.id));
    expect(state["ms-1"]).toEqual(full["ms-1"]);
    // The slices left have nothing more to do.
    run.runAll();
    expect(app.store.getState().eventsBySource["ics-b"]).toBe(fresh);
  });

  it("keeps a removed source and a cleared cache out when the rest arrives", async () => {
    const run = tasks();
    const app = setup(docsOf(cacheDocument()), { sliceFrom: 100, later: run.later }, cursor);
    await app.loadStores();
    await app.clearEventCache();
    run.runAll();
    expect(app.store.getState().eventsBySource).toEqual({});
    expect(app.docs.files.get("events-cache.json")).toBe("{}");
  });
});
