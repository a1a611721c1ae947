// Keeps the cached events, calendars, unread counts and weather up to date.
// Each non-local source is synchronised by a run of its own; at most one run
// per source is in progress and at most one re-run waits behind it. A failed
// run records its error and leaves the cached events as they were.
//
// No React here: the store, the adapters, the clock and the timers are given,
// so the engine runs the same in the page and in its tests.
import { addDays, MINUTE, startOfDay, startOfMonth } from "../i18n/dates";
import { translate } from "../i18n/translate";
import type { ProviderAdapter, ProviderKind } from "../model/adapters";
import type { Event, Source, SourceCalendar } from "../model/records";
import type { ClientStoreApi } from "../store/clientStore";
import type { ClockWeather, SourceSync, UnreadCount, Weather } from "../store/records";
import type { Clock, WeatherPlace } from "../store/settings";
import { failureText } from "../bridge/host";
import type { FetchOptions, FetchResponse } from "../bridge/types";

/** The date range a run fetches, epoch ms, end exclusive. */
export interface SyncWindow {
  from: number;
  to: number;
}

/** What the engine reads from a Google or Microsoft account. */
export type ProviderReader = Pick<ProviderAdapter, "listCalendars" | "listEvents" | "unreadCount">;

export interface OutlookResult {
  events: Event[];
  calendars: SourceCalendar[];
  unread: UnreadCount[];
}

export type IcsRequest = (url: string) => Promise<Pick<FetchResponse, "status" | "body">>;

export interface SyncAdapters {
  fetchPublic(url: string, options: FetchOptions): Promise<FetchResponse>;
  fetchIcs(url: string, request: IcsRequest): Promise<string>;
  parseIcs(text: string, source: Source, from: number, to: number, myAddresses: readonly string[]): Event[];
  fetchHolidays(source: Source, from: number, to: number): Promise<Event[]>;
  outlookSync(source: Source, from: number, to: number): Promise<OutlookResult>;
  /** Whether a failure is the adapter's "Outlook is closed" error. */
  isOutlookClosed(failure: unknown): boolean;
  providers: Partial<Record<ProviderKind, ProviderReader>>;
  unreadEntry(source: Source, count: number | null): UnreadCount;
  fetchForecast(place: WeatherPlace, units: "c" | "f"): Promise<Weather>;
  fetchClockWeather(clocks: readonly Clock[], units: "c" | "f"): Promise<Record<string, ClockWeather>>;
}

export interface SyncTimers {
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface SyncDeps {
  store: ClientStoreApi;
  adapters: SyncAdapters;
  clock: () => number;
  timers: SyncTimers;
  pushToast: (text: string, kind?: "info" | "error") => unknown;
}

export const icsAccept = "text/calendar, text/plain, */*";
export const schedulerTick = 60_000;
export const weatherInterval = 20 * MINUTE;
/** A source in error is retried after at most this long. */
export const errorRetry = 5 * MINUTE;

const refreshByKind: Readonly<Record<Source["kind"], number>> = {
  ics: 15,
  google: 5,
  microsoft: 5,
  outlook: 10,
  holidays: 1440,
  local: 0,
};

/** Refresh interval of a source in minutes: its own when set, else by kind. */
export function refreshMinutes(source: Source): number {
  const own = source.refreshMinutes;
  return typeof own === "number" && own > 0 ? own : refreshByKind[source.kind];
}

/** Whether a run would do anything for the source. */
export function isSyncable(source: Source): boolean {
  return source.enabled && source.kind !== "local" && !(source.url ?? "").startsWith("demo:");
}

function covers(outer: SyncWindow | undefined, inner: SyncWindow): boolean {
  return outer !== undefined && outer.from <= inner.from && outer.to >= inner.to;
}

interface Deferred {
  promise: Promise<void>;
  resolve: () => void;
}

function deferred(): Deferred {
  let resolve!: () => void;
  const promise = new Promise<void>((ok) => (resolve = ok));
  return { promise, resolve };
}

export function createSyncEngine(deps: SyncDeps) {
  const { store, adapters, clock } = deps;
  const settings = () => store.getState().settings;
  const findSource = (id: string) => settings().sources.find((source) => source.id === id);

  // Run bookkeeping, for the life of the page.
  const running = new Map<string, Promise<void>>();
  const runningWindow = new Map<string, SyncWindow>();
  const lastWindow = new Map<string, SyncWindow>();
  /** Re-runs queued behind a running run; callers that queued one wait for it. */
  const queued = new Map<string, Deferred>();
  let lastWeather = 0;

  function syncWindow(): SyncWindow {
    const { syncPastDays, syncFutureDays } = settings();
    const today = startOfDay(clock());
    const month = startOfMonth(store.getState().cursor);
    return {
      from: Math.min(addDays(today, -syncPastDays), addDays(month, -14)),
      to: Math.max(addDays(today, syncFutureDays), addDays(month, 50)),
    };
  }

  function myAddresses(): string[] {
    const current = settings();
    const all = [...current.myEmails, ...current.sources.map((source) => source.email ?? "")];
    return [...new Set(all.filter((address) => address !== "").map((address) => address.toLowerCase()))];
  }

  function setSync(id: string, update: (previous: SourceSync | undefined) => SourceSync): void {
    store.setState((s) => ({ sync: { ...s.sync, [id]: update(s.sync[id]) } }));
  }

  function mergeCalendars(id: string, fresh: readonly SourceCalendar[]): SourceCalendar[] {
    const known = new Map((findSource(id)?.calendars ?? []).map((calendar) => [calendar.id, calendar]));
    const merged = fresh.map((calendar) => {
      const mine = known.get(calendar.id);
      return mine ? { ...calendar, enabled: mine.enabled, color: mine.color } : calendar;
    });
    store.setState((s) => ({
      settings: {
        ...s.settings,
        sources: s.settings.sources.map((source) => (source.id === id ? { ...source, calendars: merged } : source)),
      },
    }));
    return merged;
  }

  function replaceCache(id: string, events: Event[]): void {
    store.setState((s) => ({ eventsBySource: { ...s.eventsBySource, [id]: events } }));
  }

  function replaceUnread(id: string, entries: UnreadCount[]): void {
    store.setState((s) => ({ unread: { ...s.unread, [id]: entries } }));
  }

  /**
   * Fetches what the source holds over the window. Nothing is written back
   * once the source has been removed: `alive` is asked before every write.
   */
  async function fetchSource(source: Source, window: SyncWindow, alive: () => boolean): Promise<void> {
    const { from, to } = window;
    switch (source.kind) {
      case "ics": {
        const request: IcsRequest = (url) => adapters.fetchPublic(url, { headers: { Accept: icsAccept } });
        const text = await adapters.fetchIcs(source.url ?? "", request);
        const events = adapters.parseIcs(text, source, from, to, myAddresses());
        if (alive()) replaceCache(source.id, events);
        return;
      }
      case "holidays": {
        const events = await adapters.fetchHolidays(source, from, to);
        if (alive()) replaceCache(source.id, events);
        return;
      }
      case "google":
      case "microsoft": {
        const reader = adapters.providers[source.kind];
        if (!reader) throw new Error(translate("ed.errCalendar"));
        const accountId = source.accountId ?? "";
        const fresh = await reader.listCalendars(accountId, source.calendars ?? []);
        if (!alive()) return;
        mergeCalendars(source.id, fresh);
        const refreshed = findSource(source.id) ?? source;
        const enabled = (refreshed.calendars ?? []).filter((calendar) => calendar.enabled);
        const lists = await Promise.all(enabled.map((calendar) => reader.listEvents(accountId, refreshed, calendar, from, to)));
        if (!alive()) return;
        replaceCache(source.id, lists.flat());
        const count = await reader.unreadCount(accountId);
        if (alive()) replaceUnread(source.id, [adapters.unreadEntry(findSource(source.id) ?? refreshed, count)]);
        return;
      }
      case "outlook": {
        const result = await adapters.outlookSync(source, from, to);
        if (!alive()) return;
        mergeCalendars(source.id, result.calendars);
        replaceCache(source.id, result.events);
        replaceUnread(source.id, result.unread);
        return;
      }
      case "local":
        return;
    }
  }

  async function run(id: string): Promise<void> {
    const now = clock();
    setSync(id, (previous) => ({ ...previous, state: "syncing", lastAttempt: now }));
    const window = syncWindow();
    runningWindow.set(id, window);
    const source = findSource(id)!;
    const alive = () => findSource(id) !== undefined;
    try {
      await fetchSource(source, window, alive);
      if (!alive()) return;
      lastWindow.set(id, window);
      const done = clock();
      setSync(id, (previous) => {
        const { error: _error, note: _note, ...rest } = previous ?? { state: "ok" };
        return { ...rest, state: "ok", lastSync: done };
      });
    } catch (failure) {
      if (!alive()) return;
      if (adapters.isOutlookClosed(failure)) {
        setSync(id, (previous) => {
          const { error: _error, ...rest } = previous ?? { state: "idle" };
          return { ...rest, state: "idle", note: failureText(failure) };
        });
      } else {
        setSync(id, (previous) => ({ ...previous, state: "error", error: failureText(failure) }));
      }
    }
  }

  function finish(id: string): void {
    running.delete(id);
    runningWindow.delete(id);
    if (!findSource(id)) lastWindow.delete(id);
    const waiting = queued.get(id);
    if (!waiting) return;
    queued.delete(id);
    // A removed source's re-run is dropped; whoever waited for it is let go.
    if (!findSource(id)) {
      waiting.resolve();
      return;
    }
    syncSource(id, false).then(waiting.resolve, waiting.resolve);
  }

  /**
   * One run of the source. While one is in progress, a forced call, or one whose
   * window reaches beyond the running one, queues a single re-run and waits for
   * it; any other call waits for the running run.
   */
  function syncSource(id: string, forced = true): Promise<void> {
    const current = running.get(id);
    if (current) {
      const pending = queued.get(id);
      if (pending) return pending.promise;
      if (forced || !covers(runningWindow.get(id), syncWindow())) {
        const waiting = deferred();
        queued.set(id, waiting);
        return waiting.promise;
      }
      return current;
    }
    const source = findSource(id);
    if (!source || !isSyncable(source)) return Promise.resolve();
    const started = run(id).finally(() => finish(id));
    running.set(id, started);
    return started;
  }

  async function refreshWeather(forced = false): Promise<void> {
    const now = clock();
    if (!forced && now - lastWeather < weatherInterval) return;
    lastWeather = now;
    const { weather: place, clocks, units } = settings();
    await Promise.all([
      place
        ? adapters.fetchForecast(place, units).then(
            (weather) => store.setState({ weather }),
            () => undefined,
          )
        : undefined,
      adapters.fetchClockWeather(clocks, units).then(
        (clockWeather) => store.setState({ clockWeather }),
        () => undefined,
      ),
    ]);
  }

  async function syncAll(forced = false): Promise<void> {
    const ran = settings().sources.filter((source) => source.enabled && source.kind !== "local");
    await Promise.all(ran.map((source) => syncSource(source.id, forced)));
    if (forced) {
      // Only the sources this call ran: an old error of a source switched off since does not count.
      const sync = store.getState().sync;
      const failed = ran.find((source) => findSource(source.id) && sync[source.id]?.state === "error");
      if (failed) {
        const name = findSource(failed.id)?.name ?? failed.name;
        deps.pushToast(translate("g.syncError", { n: name, e: sync[failed.id]?.error ?? "" }), "error");
      } else {
        deps.pushToast(translate("g.synced"));
      }
    }
    await refreshWeather(false).catch(() => undefined);
  }

  /** When the source is due: its reference time and wait as the scheduler counts them. */
  function isDue(source: Source, state: SourceSync | undefined, now: number): boolean {
    const interval = refreshMinutes(source) * MINUTE;
    const lastSync = state?.lastSync ?? 0;
    const reference = state?.state === "ok" ? lastSync : Math.max(lastSync, state?.lastAttempt ?? 0);
    const wait = state?.state === "error" ? Math.min(interval, errorRetry) : interval;
    return now - reference >= wait;
  }

  function tick(): void {
    const state = store.getState();
    if (!state.online) return;
    const now = clock();
    for (const source of state.settings.sources) {
      if (!source.enabled || source.kind === "local") continue;
      if (isDue(source, state.sync[source.id], now)) void syncSource(source.id, false);
    }
    refreshWeather(false).catch(() => undefined);
  }

  function startScheduler(): () => void {
    const handle = deps.timers.setInterval(tick, schedulerTick);
    return () => deps.timers.clearInterval(handle);
  }

  function needsWindowSync(): boolean {
    const wanted = syncWindow();
    const sync = store.getState().sync;
    return settings().sources.some((source) => {
      if (!isSyncable(source)) return false;
      const state = sync[source.id];
      if (state?.state === "error" || state?.note !== undefined) return false;
      return !covers(runningWindow.get(source.id), wanted) && !covers(lastWindow.get(source.id), wanted);
    });
  }

  return { syncSource, syncAll, refreshWeather, startScheduler, needsWindowSync, mergeCalendars, syncWindow, myAddresses };
}

export type SyncEngine = ReturnType<typeof createSyncEngine>;
