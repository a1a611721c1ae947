import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addDays, addMonths, MINUTE, startOfDay, startOfMonth } from "../i18n/dates";
import { setLanguage } from "../i18n/translate";
import { calendar, event, settings, source } from "../model/records.fixture";
import type { Event, Source, SourceCalendar } from "../model/records";
import { createClientStore, initialClientState, type ClientStoreApi } from "../store/clientStore";
import type { SourceSync, UnreadCount } from "../store/records";
import { defaultLocalSource } from "../store/settings";
import { createSyncEngine, icsAccept, schedulerTick, type ProviderReader, type SyncAdapters } from "./engine";

/** A call the test answers by hand. */
interface Held<T> {
  args: unknown[];
  resolve: (value: T) => void;
  reject: (failure: unknown) => void;
}

function holder<T>() {
  const calls: Held<T>[] = [];
  const fn = vi.fn(
    (...args: unknown[]) =>
      new Promise<T>((resolve, reject) => {
        calls.push({ args, resolve, reject });
      }),
  );
  return { fn, calls, last: () => calls[calls.length - 1]! };
}

class OutlookClosed extends Error {}

const ics = (over: Partial<Source> = {}): Source => ({
  id: "ics-1",
  kind: "ics",
  name: "Cliente",
  color: "#0F8B8D",
  enabled: true,
  url: "https://example.com/a.ics",
  ...over,
});
const holidays = (over: Partial<Source> = {}): Source => ({
  id: "hol-GB",
  kind: "holidays",
  name: "Feriados: United Kingdom",
  color: "#2E9E5B",
  enabled: true,
  country: "GB",
  refreshMinutes: 1440,
  ...over,
});

let now = 0;

function setup(sources: Source[], extra: { sync?: Record<string, SourceSync>; myEmails?: string[] } = {}) {
  const store: ClientStoreApi = createClientStore({
    ...initialClientState(now, true),
    loaded: true,
    settings: settings({ sources: [defaultLocalSource, ...sources], myEmails: extra.myEmails ?? [] }),
    sync: extra.sync ?? {},
  });
  const fetchIcs = holder<string>();
  const fetchHolidays = holder<Event[]>();
  const outlookSync = holder<{ events: Event[]; calendars: SourceCalendar[]; unread: UnreadCount[] }>();
  const listCalendars = holder<SourceCalendar[]>();
  const listEvents = holder<Event[]>();
  const unreadCount = holder<number | null>();
  const forecast = holder<never>();
  const clockWeather = holder<Record<string, never>>();
  const reader = { listCalendars: listCalendars.fn, listEvents: listEvents.fn, unreadCount: unreadCount.fn } as unknown as ProviderReader;
  const fetchPublic = vi.fn(async () => ({ status: 200, body: "BEGIN:VCALENDAR", contentType: null }));
  const parseIcs = vi.fn((_text: string, s: Source) => [event({ sourceId: s.id, title: "novo" })]);
  const adapters: SyncAdapters = {
    fetchPublic,
    fetchIcs: fetchIcs.fn as SyncAdapters["fetchIcs"],
    parseIcs,
    fetchHolidays: fetchHolidays.fn as SyncAdapters["fetchHolidays"],
    outlookSync: outlookSync.fn as SyncAdapters["outlookSync"],
    isOutlookClosed: (failure) => failure instanceof OutlookClosed,
    providers: { google: reader, microsoft: reader },
    unreadEntry: (s, count) => ({ id: s.id, label: s.email ?? s.name, count, kind: "google", link: "https://mail" }),
    fetchForecast: forecast.fn as SyncAdapters["fetchForecast"],
    fetchClockWeather: clockWeather.fn as SyncAdapters["fetchClockWeather"],
  };
  const toasts: [string, string | undefined][] = [];
  const engine = createSyncEngine({
    store,
    adapters,
    clock: () => now,
    timers: { setInterval: (run, ms) => setInterval(run, ms), clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>) },
    pushToast: (text, kind) => toasts.push([text, kind]),
  });
  const state = () => store.getState();
  return { store, engine, state, toasts, fetchIcs, fetchHolidays, outlookSync, listCalendars, listEvents, unreadCount, fetchPublic, parseIcs, forecast, clockWeather };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 4, 8, 10, 0));
  now = Date.now();
});

afterEach(() => {
  vi.useRealTimers();
  setLanguage("pt");
});

describe("syncSource", () => {
  it("fetches an ICS feed with its Accept header and parses it over the window with my addresses", async () => {
    const t = setup([ics({ email: "Eu@Exemplo.pt" })], { myEmails: ["eu@exemplo.pt", "Outro@X.pt"] });
    const done = t.engine.syncSource("ics-1");
    expect(t.state().sync["ics-1"]).toEqual({ state: "syncing", lastAttempt: now });
    const [url, request] = t.fetchIcs.last().args as [string, (u: string) => Promise<unknown>];
    expect(url).toBe("https://example.com/a.ics");
    await request(url);
    expect(t.fetchPublic).toHaveBeenCalledWith(url, { headers: { Accept: icsAccept } });
    now += 1000;
    t.fetchIcs.last().resolve("BEGIN:VCALENDAR");
    await done;
    const window = t.engine.syncWindow();
    expect(t.parseIcs).toHaveBeenCalledWith("BEGIN:VCALENDAR", expect.objectContaining({ id: "ics-1" }), window.from, window.to, [
      "eu@exemplo.pt",
      "outro@x.pt",
    ]);
    expect(t.state().eventsBySource["ics-1"]!.map((e) => e.title)).toEqual(["novo"]);
    expect(t.state().sync["ics-1"]).toEqual({ state: "ok", lastAttempt: now - 1000, lastSync: now });
  });

  it("skips missing, disabled, local and demo sources", async () => {
    const t = setup([ics({ enabled: false }), ics({ id: "demo", url: "demo:team" })]);
    for (const id of ["nope", "ics-1", "demo", "local"]) await t.engine.syncSource(id);
    expect(t.fetchIcs.fn).not.toHaveBeenCalled();
    expect(t.state().sync).toEqual({});
  });

  it("ten calls during a run give one re-run, started unforced once the run has cleaned up", async () => {
    const t = setup([ics()]);
    const first = t.engine.syncSource("ics-1");
    const waits = Array.from({ length: 10 }, () => t.engine.syncSource("ics-1", true));
    expect(new Set(waits).size).toBe(1);
    expect(t.fetchIcs.calls).toHaveLength(1);
    let settled = false;
    void waits[0]!.then(() => (settled = true));
    now += 1000;
    t.fetchIcs.last().resolve("BEGIN:VCALENDAR");
    await first;
    // The re-run is a run of its own, started after the first one has ended.
    expect(t.fetchIcs.calls).toHaveLength(2);
    expect(t.state().sync["ics-1"]).toMatchObject({ state: "syncing", lastAttempt: now, lastSync: now });
    await flush();
    expect(settled).toBe(false);
    t.fetchIcs.last().resolve("BEGIN:VCALENDAR");
    await Promise.all(waits);
    await flush();
    expect(t.fetchIcs.calls).toHaveLength(2);
    expect(t.state().sync["ics-1"]!.state).toBe("ok");
  });

  it("queues an unforced call only when the wanted window reaches beyond the running one", async () => {
    const t = setup([ics()]);
    const first = t.engine.syncSource("ics-1");
    void t.engine.syncSource("ics-1", false);
    t.fetchIcs.last().resolve("x");
    await first;
    expect(t.fetchIcs.calls).toHaveLength(1);

    const second = t.engine.syncSource("ics-1");
    t.store.setState({ cursor: addMonths(startOfMonth(now), 14) });
    const widened = t.engine.syncSource("ics-1", false);
    t.fetchIcs.last().resolve("x");
    await second;
    expect(t.fetchIcs.calls).toHaveLength(3);
    t.fetchIcs.last().resolve("x");
    await widened;
  });

  it("keeps the cache and lastSync when a run fails, and records the message", async () => {
    const kept = [event({ sourceId: "ics-1", title: "antigo" })];
    const t = setup([ics()], { sync: { "ics-1": { state: "ok", lastSync: 5, lastAttempt: 4 } } });
    t.store.setState({ eventsBySource: { "ics-1": kept } });
    const done = t.engine.syncSource("ics-1");
    t.fetchIcs.last().reject(new Error("Calendário não encontrado (404)"));
    await done;
    expect(t.state().eventsBySource["ics-1"]).toBe(kept);
    expect(t.state().sync["ics-1"]).toEqual({ state: "error", error: "Calendário não encontrado (404)", lastSync: 5, lastAttempt: now });

    const text = t.engine.syncSource("ics-1");
    t.fetchIcs.last().reject("Endereço inválido: x");
    await text;
    expect(t.state().sync["ics-1"]!.error).toBe("Endereço inválido: x");
  });

  it("turns a closed Outlook into an idle state with its note and keeps the last events", async () => {
    const outlook: Source = { id: "outlook-local", kind: "outlook", name: "Outlook", color: "#3A93C9", enabled: true, calendars: [] };
    const kept = [event({ sourceId: "outlook-local" })];
    const t = setup([outlook], { sync: { "outlook-local": { state: "error", error: "antes", lastSync: 7 } } });
    t.store.setState({ eventsBySource: { "outlook-local": kept } });
    const done = t.engine.syncSource("outlook-local");
    t.outlookSync.last().reject(new OutlookClosed("O Outlook está fechado. A mostrar a última sincronização."));
    await done;
    expect(t.state().sync["outlook-local"]).toEqual({
      state: "idle",
      note: "O Outlook está fechado. A mostrar a última sincronização.",
      lastSync: 7,
      lastAttempt: now,
    });
    expect(t.state().eventsBySource["outlook-local"]).toBe(kept);

    const next = t.engine.syncSource("outlook-local");
    const unread: UnreadCount[] = [{ id: "outlook-local:Caixa", label: "Caixa", count: 3, kind: "outlook", link: "app:outlook" }];
    t.outlookSync.last().resolve({ events: [], calendars: [calendar({ id: "Caixa", name: "Caixa" })], unread });
    await next;
    expect(t.state().sync["outlook-local"]).toEqual({ state: "ok", lastSync: now, lastAttempt: now });
    expect(t.state().unread["outlook-local"]).toBe(unread);
    expect(t.state().settings.sources.at(-1)!.calendars!.map((c) => c.id)).toEqual(["Caixa"]);
  });

  it("lists an account's calendars, fetches the enabled ones in parallel and stores one unread entry", async () => {
    const google = source({ calendars: [calendar({ id: "a", enabled: false, color: "#111111" })] });
    const t = setup([google]);
    const done = t.engine.syncSource("g-1");
    expect(t.listCalendars.last().args).toEqual(["google:eu@exemplo.pt", google.calendars]);
    t.listCalendars.last().resolve([calendar({ id: "b", color: "#222222" }), calendar({ id: "a", color: "#999999", enabled: true }), calendar({ id: "c" })]);
    await flush();
    expect(t.listEvents.calls.map((c) => (c.args[2] as SourceCalendar).id)).toEqual(["b", "c"]);
    t.listEvents.calls[1]!.resolve([event({ title: "c1" })]);
    t.listEvents.calls[0]!.resolve([event({ title: "b1" }), event({ title: "b2" })]);
    await flush();
    expect(t.state().eventsBySource["g-1"]!.map((e) => e.title)).toEqual(["b1", "b2", "c1"]);
    t.unreadCount.last().resolve(4);
    await done;
    expect(t.state().unread["g-1"]).toEqual([{ id: "g-1", label: "eu@exemplo.pt", count: 4, kind: "google", link: "https://mail" }]);
  });

  describe("a run that ends after its source was removed", () => {
    it.each([
      ["success", (h: Held<string>) => h.resolve("x")],
      ["failure", (h: Held<string>) => h.reject(new Error("boom"))],
    ])("applies nothing on %s and drops the queued re-run", async (_name, settle) => {
      const t = setup([ics()]);
      const done = t.engine.syncSource("ics-1");
      const queued = t.engine.syncSource("ics-1");
      t.store.setState((s) => {
        const { ["ics-1"]: _sync, ...sync } = s.sync;
        return { settings: { ...s.settings, sources: [defaultLocalSource] }, sync };
      });
      settle(t.fetchIcs.last());
      await done;
      await queued;
      expect(t.fetchIcs.calls).toHaveLength(1);
      expect(t.state().eventsBySource).toEqual({});
      expect(t.state().sync).toEqual({});
    });

    it("writes no calendars, events or unread entry for a removed account", async () => {
      const t = setup([source()]);
      const done = t.engine.syncSource("g-1");
      t.store.setState((s) => ({ settings: { ...s.settings, sources: [defaultLocalSource] }, sync: {} }));
      t.listCalendars.last().resolve([calendar()]);
      await done;
      expect(t.listEvents.fn).not.toHaveBeenCalled();
      expect(t.state()).toMatchObject({ eventsBySource: {}, unread: {}, sync: {} });
      expect(t.state().settings.sources).toEqual([defaultLocalSource]);
    });
  });
});

describe("the sync window", () => {
  it("runs from today minus the past days to today plus the future days, by calendar days", () => {
    const t = setup([]);
    const today = startOfDay(now);
    expect(t.engine.syncWindow()).toEqual({ from: addDays(today, -60), to: addDays(today, 365) });
  });

  it("with the cursor three months ahead and 30 future days, widens to 50 days after that month's first day", async () => {
    const t = setup([ics(), holidays()]);
    t.store.setState((s) => ({ settings: { ...s.settings, syncFutureDays: 30 } }));
    expect(t.engine.needsWindowSync()).toBe(true);
    const all = t.engine.syncAll();
    t.fetchIcs.last().resolve("x");
    t.fetchHolidays.last().resolve([]);
    await flush();
    expect(t.engine.needsWindowSync()).toBe(false);

    const month = addMonths(startOfMonth(now), 3);
    t.store.setState({ cursor: addDays(month, 9) });
    expect(t.engine.syncWindow().to).toBe(addDays(month, 50));
    expect(t.engine.needsWindowSync()).toBe(true);
    void t.engine.syncAll();
    expect(t.fetchHolidays.last().args.slice(1)).toEqual([addDays(startOfDay(now), -60), addDays(month, 50)]);
    expect(t.engine.needsWindowSync()).toBe(false);
    t.fetchIcs.last().resolve("x");
    t.fetchHolidays.last().resolve([]);
    await flush();

    // Back inside the synced window: nothing to do.
    t.store.setState({ cursor: startOfDay(now) });
    expect(t.engine.needsWindowSync()).toBe(false);
    t.forecast.calls.forEach((c) => c.reject(new Error("x")));
    t.clockWeather.calls.forEach((c) => c.resolve({}));
    await all;
  });

  it("does not ask for a source in error or carrying a note", () => {
    const t = setup([ics(), holidays()], { sync: { "ics-1": { state: "error", error: "x" }, "hol-GB": { state: "idle", note: "n" } } });
    expect(t.engine.needsWindowSync()).toBe(false);
  });
});

describe("syncAll", () => {
  async function forcedNotice(sources: Source[], outcomes: Record<string, string | null>, sync: Record<string, SourceSync> = {}) {
    const t = setup(sources, { sync });
    const all = t.engine.syncAll(true);
    for (const held of t.fetchIcs.calls) {
      const url = held.args[0] as string;
      const failure = outcomes[url];
      if (failure) held.reject(new Error(failure));
      else held.resolve("x");
    }
    await flush();
    t.forecast.calls.forEach((c) => c.resolve({} as never));
    t.clockWeather.calls.forEach((c) => c.resolve({}));
    await all;
    return t;
  }

  it("names the first failed source in settings order", async () => {
    const t = await forcedNotice(
      [ics({ id: "a", name: "A", url: "u:a" }), ics({ id: "b", name: "B", url: "u:b" }), ics({ id: "c", name: "C", url: "u:c" })],
      { "u:c": "erro C", "u:b": "erro B" },
    );
    expect(t.toasts).toEqual([["B: erro B", "error"]]);
  });

  it("says Sincronizado when the sources it ran are fine, whatever a disabled source's old error", async () => {
    const t = await forcedNotice([ics({ id: "a", url: "u:a" }), ics({ id: "off", enabled: false, url: "u:off" })], {}, { off: { state: "error", error: "velho" } });
    expect(t.toasts).toEqual([["Sincronizado", undefined]]);
  });

  it("runs every enabled non-local source unforced by default, without a notice, then the weather", async () => {
    const t = setup([ics(), holidays(), ics({ id: "x", enabled: false })]);
    const all = t.engine.syncAll();
    expect(t.fetchIcs.calls).toHaveLength(1);
    expect(t.fetchHolidays.calls).toHaveLength(1);
    t.fetchIcs.last().resolve("x");
    t.fetchHolidays.last().reject(new Error("HTTP 500"));
    await flush();
    expect(t.forecast.calls).toHaveLength(1);
    t.forecast.last().reject(new Error("HTTP 500"));
    t.clockWeather.last().reject(new Error("HTTP 500"));
    await all;
    expect(t.toasts).toEqual([]);
  });
});

describe("refreshWeather", () => {
  it("refreshes at most every 20 minutes from the last start unless forced, and keeps old values on failure", async () => {
    const t = setup([]);
    t.store.setState({ weather: { place: "old" } as never, clockWeather: { lis: { temp: 1, code: 0, isDay: true } } });
    const first = t.engine.refreshWeather();
    expect(t.forecast.last().args).toEqual([t.state().settings.weather, "c"]);
    t.forecast.last().reject(new Error("x"));
    t.clockWeather.last().resolve({ nyc: { temp: 2 } as never });
    await first;
    expect(t.state().weather).toEqual({ place: "old" });
    expect(t.state().clockWeather).toEqual({ nyc: { temp: 2 } });

    now += 20 * MINUTE - 1;
    await t.engine.refreshWeather();
    expect(t.forecast.calls).toHaveLength(1);
    void t.engine.refreshWeather(true);
    expect(t.forecast.calls).toHaveLength(2);
    now += 20 * MINUTE;
    void t.engine.refreshWeather();
    expect(t.forecast.calls).toHaveLength(3);
  });

  it("asks no forecast without a place", () => {
    const t = setup([]);
    t.store.setState((s) => ({ settings: { ...s.settings, weather: null } }));
    void t.engine.refreshWeather();
    expect(t.forecast.calls).toHaveLength(0);
    expect(t.clockWeather.calls).toHaveLength(1);
  });
});

describe("startScheduler", () => {
  const R = 1440 * MINUTE;
  it.each<[string, SourceSync | undefined, number, boolean]>([
    ["never run is due", undefined, 0, true],
    ["in error is due 5 min after the failed attempt", { state: "error", lastAttempt: 0, lastSync: -R }, 5 * MINUTE, true],
    ["in error is not due 4 min after the attempt", { state: "error", lastAttempt: 0, lastSync: -R }, 5 * MINUTE - schedulerTick, false],
    ["is due a day after a success", { state: "ok", lastSync: 0, lastAttempt: 0 }, R, true],
    ["is not due an hour after a success", { state: "ok", lastSync: 0, lastAttempt: 0 }, 60 * MINUTE, false],
    ["syncing since a minute is not due", { state: "syncing", lastSync: -R, lastAttempt: 0 }, MINUTE, false],
    ["idle counts from the later of lastSync and lastAttempt", { state: "idle", lastSync: -2 * R, lastAttempt: 0 }, R - MINUTE, false],
  ])("a holiday source %s", async (_name, state, elapsed, due) => {
    const base = now;
    const shift = (s: SourceSync | undefined) =>
      s && { ...s, lastSync: s.lastSync === undefined ? undefined : base + s.lastSync, lastAttempt: s.lastAttempt === undefined ? undefined : base + s.lastAttempt };
    const t = setup([holidays()], { sync: state ? { "hol-GB": shift(state)! } : {} });
    const stop = t.engine.startScheduler();
    now = base + elapsed;
    await vi.advanceTimersByTimeAsync(schedulerTick);
    expect(t.fetchHolidays.calls).toHaveLength(due ? 1 : 0);
    expect(t.fetchHolidays.calls[0]?.args[0]).toBe(due ? t.state().settings.sources[1] : undefined);
    stop();
  });

  it("does nothing at all while offline, and stops when asked", async () => {
    const t = setup([ics(), holidays()]);
    t.store.setState({ online: false });
    const stop = t.engine.startScheduler();
    await vi.advanceTimersByTimeAsync(3 * schedulerTick);
    expect(t.fetchIcs.calls).toHaveLength(0);
    expect(t.forecast.calls).toHaveLength(0);
    t.store.setState({ online: true });
    await vi.advanceTimersByTimeAsync(schedulerTick);
    expect(t.fetchIcs.calls).toHaveLength(1);
    expect(t.forecast.calls).toHaveLength(1);
    stop();
    t.fetchIcs.last().resolve("x");
    now += 60 * MINUTE;
    await vi.advanceTimersByTimeAsync(10 * schedulerTick);
    expect(t.fetchIcs.calls).toHaveLength(1);
  });
});

describe("mergeCalendars", () => {
  it("takes the fresh list in its order, keeps enabled and color of known calendars, drops the missing", () => {
    const google = source({
      calendars: [calendar({ id: "a", name: "A", enabled: false, color: "#111111" }), calendar({ id: "gone" })],
    });
    const t = setup([google]);
    const merged = t.engine.mergeCalendars("g-1", [
      calendar({ id: "new", name: "Novo", color: "#333333", enabled: true }),
      calendar({ id: "a", name: "A renamed", color: "#999999", enabled: true, canEdit: false }),
    ]);
    expect(merged).toEqual([
      calendar({ id: "new", name: "Novo", color: "#333333", enabled: true }),
      calendar({ id: "a", name: "A renamed", color: "#111111", enabled: false, canEdit: false }),
    ]);
    expect(t.state().settings.sources.find((s) => s.id === "g-1")!.calendars).toEqual(merged);
  });
});
