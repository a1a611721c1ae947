// Loading the store documents into the client store and writing them back.
//
// Each document is written by a per-file trailing debounce. Writes of one
// document never overlap: a write requested while another is running waits
// for it and then sends the newest content, so an older write cannot land
// after a newer one. A document that could not be read, or that was damaged
// and could not be rescued, is never written during this run.
import { hostCommands } from "../bridge/commands";
import { failureText } from "../bridge/host";
import { addDays, DAY, dayStartAfter, nextDayStart, parseDateKey, startOfMonth } from "../i18n/dates";
import { translate } from "../i18n/translate";
import { flushHooks, pushToast as pushClientToast } from "./actions";
import { clientStore, type ClientStore, type ClientStoreApi } from "./clientStore";
import type { Event, NoteMeta, SourceSync, StateDocument } from "./records";
import { cleanDocument } from "./persistenceShapes";
import { mergeSettings, type Settings } from "./settings";

export const storeFiles = {
  settings: "settings.json",
  cache: "events-cache.json",
  local: "local-events.json",
  notes: "notes.json",
  noteMeta: "notes-meta.json",
  bookmarks: "bookmarks.json",
  shares: "shares.json",
  meta: "state.json",
} as const;

export type StoreRole = keyof typeof storeFiles;
export type StoreFile = (typeof storeFiles)[StoreRole];

/** Debounce delay of each document, and the store parts whose change rewrites it. */
const persisted: Record<StoreRole, { delay: number; parts: readonly (keyof ClientStore)[] }> = {
  settings: { delay: 400, parts: ["settings"] },
  cache: { delay: 3000, parts: ["eventsBySource"] },
  local: { delay: 300, parts: ["localEvents"] },
  notes: { delay: 600, parts: ["notes"] },
  noteMeta: { delay: 600, parts: ["noteMeta"] },
  bookmarks: { delay: 400, parts: ["bookmarks"] },
  shares: { delay: 400, parts: ["shares"] },
  meta: { delay: 2000, parts: ["sync", "unread", "weather", "clockWeather", "onboardingDismissed"] },
};

export const saveDelays: Readonly<Record<StoreRole, number>> = Object.fromEntries(
  Object.entries(persisted).map(([role, { delay }]) => [role, delay]),
) as Record<StoreRole, number>;

type ContentFn = () => unknown;

export interface PersistenceDeps {
  storeRead: (name: string) => Promise<string | null>;
  storeWrite: (name: string, content: string) => Promise<void>;
  pushToast: (text: string, kind?: "info" | "error") => unknown;
  /** Runs a slice of the cache load in a later task; the first one after the first frame. */
  later?: (run: () => void, afterFrame: boolean) => void;
  /** Caches with fewer events than this load in one step. */
  sliceFrom?: number;
  /** Events prepared per slice. */
  sliceSize?: number;
}

/** Caches with fewer events load at once: the first frame would not come sooner. */
const defaultSliceFrom = 4000;
const defaultSliceSize = 4000;

function browserLater(run: () => void, afterFrame: boolean): void {
  const visible = typeof document !== "undefined" && document.visibilityState !== "hidden";
  // A hidden window draws no frames: the next task has to do.
  if (afterFrame && visible && typeof requestAnimationFrame === "function") requestAnimationFrame(() => setTimeout(run, 0));
  else setTimeout(run, 0);
}

// ---------------------------------------------------------------------------
// Pure steps of the load

/**
 * The exceptions of an all-day series moved with its master: each stays on its
 * calendar date, counted in whole days from the stored start (both were
 * midnights of the zone they were written in; summer time moves a midnight by
 * hours, never by half a day).
 */
function reanchorExdates(event: Event, start: number): Event["rrule"] {
  const rule = event.rrule;
  if (!rule || !Array.isArray(rule.exdates) || typeof event.start !== "number" || event.start === start) return rule;
  const storedStart = event.start;
  const exdates = rule.exdates.map((exdate) =>
    typeof exdate === "number" ? dayStartAfter(start, Math.round((exdate - storedStart) / DAY)) : exdate,
  );
  return { ...rule, exdates };
}

/** An all-day event back on its dates in the current zone; the same record when it is there already. */
export function reanchorEvent(event: Event): Event {
  if (!event || !event.allDay || typeof event.startDate !== "string") return event;
  const start = parseDateKey(event.startDate);
  let end = typeof event.endDate === "string" ? parseDateKey(event.endDate) : nextDayStart(start);
  // By calendar day: the next day's first instant, not 24 hours later.
  if (!(end > start)) end = nextDayStart(start);
  const rrule = reanchorExdates(event, start);
  if (rrule === event.rrule) return start === event.start && end === event.end ? event : { ...event, start, end };
  return { ...event, start, end, rrule };
}

/** All-day events back on their dates in the current zone (it may have changed since they were stored). */
export function reanchorEvents(events: readonly Event[]): Event[] {
  return events.map(reanchorEvent);
}

/** Short texts that many events repeat; each distinct value is kept once. */
const sharedFields = ["sourceId", "calendarId", "kind", "status", "myStatus", "color", "meetingProvider", "organizer", "location"] as const;
const sharedLength = 80;

/**
 * Makes equal short texts of the events one string in memory. The JSON parser
 * gives each event its own copy of its source id, status and the like.
 */
export function createInterner(): (event: Event) => Event {
  const seen = new Map<string, string>();
  const shared = (text: string): string => {
    if (text.length > sharedLength) return text;
    const known = seen.get(text);
    if (known !== undefined) return known;
    seen.set(text, text);
    return text;
  };
  return (event) => {
    const record = event as unknown as Record<string, unknown>;
    for (const field of sharedFields) {
      const value = record[field];
      if (typeof value === "string") record[field] = shared(value);
    }
    const attendees = event.attendees;
    if (Array.isArray(attendees)) {
      for (const attendee of attendees) {
        if (attendee && typeof attendee.status === "string") attendee.status = shared(attendee.status);
      }
    }
    return event;
  };
}

export interface GraphIdParts {
  settings: Settings;
  cache: Record<string, Event[]>;
  notes: Record<string, string>;
  noteMeta: Record<string, NoteMeta>;
}

/** Moves values to fixed keys; a value already under the fixed key wins. */
function fixKeys<V>(map: Record<string, V>, fix: (key: string) => string): Record<string, V> {
  const result: Record<string, V> = { ...map };
  for (const [key, value] of Object.entries(map)) {
    const fixed = fix(key);
    if (fixed === key) continue;
    if (!Object.hasOwn(result, fixed)) result[fixed] = value;
    delete result[key];
  }
  return result;
}

function microsoftSources(settings: Settings): string[] {
  return settings.sources.filter((s) => s.kind === "microsoft").map((s) => s.id);
}

function graphIdFixer(msSources: readonly string[]): (id: string) => string {
  return (id) => {
    const source = msSources.find((s) => id.startsWith(`${s}:`));
    if (source === undefined) return id;
    const rest = id.slice(source.length + 1).split(":");
    if (rest.length === 3 && /^\d+$/.test(rest[2]!)) return `${source}:${rest[0]}:${rest[1]}`;
    return id;
  };
}

/**
 * Microsoft event ids once carried a fourth, numeric part (a start time).
 * Notes, note metadata, single-event project assignments and cached events
 * move to the three-part ids. Only the loaded copy changes.
 */
export function migrateGraphIds(parts: GraphIdParts): GraphIdParts {
  const msSources = microsoftSources(parts.settings);
  if (msSources.length === 0) return parts;

  const fixId = graphIdFixer(msSources);
  const fixProjectKey = (key: string) => (key.startsWith("ev:") ? `ev:${fixId(key.slice(3))}` : key);

  const cache = { ...parts.cache };
  for (const source of msSources) {
    const list = cache[source];
    if (Array.isArray(list)) cache[source] = list.map((e) => (fixId(e.id) === e.id ? e : { ...e, id: fixId(e.id) }));
  }
  return {
    settings: { ...parts.settings, eventProjects: fixKeys(parts.settings.eventProjects, fixProjectKey) },
    cache,
    notes: fixKeys(parts.notes, fixId),
    noteMeta: fixKeys(parts.noteMeta, fixId),
  };
}

// ---------------------------------------------------------------------------

interface PendingCache {
  lists: Map<string, { first: Event[]; full: Event[] }>;
  step: () => boolean;
  complete: () => Map<string, { first: Event[]; full: Event[] }>;
  /** The store's own setState, put back once the cache is complete. */
  setState: ClientStoreApi["setState"];
}

/**
 * The days whose events the first frame needs, whatever the view: the weeks
 * around the cursor's month (the month grid and the mini calendar's marks),
 * the agenda's 45 days, and two days either side, since an all-day event
 * moves by up to a day when the zone has changed since it was stored.
 */
export function firstWindow(cursor: number): { from: number; to: number } {
  const month = startOfMonth(cursor);
  return { from: addDays(month, -9), to: Math.max(addDays(month, 47), addDays(cursor, 48)) };
}

type Shape = "object" | "list";
const loadOrder: readonly { role: StoreRole; shape: Shape }[] = [
  { role: "settings", shape: "object" },
  { role: "cache", shape: "object" },
  { role: "local", shape: "list" },
  { role: "notes", shape: "object" },
  { role: "meta", shape: "object" },
  { role: "noteMeta", shape: "object" },
  { role: "bookmarks", shape: "list" },
  { role: "shares", shape: "list" },
];

function hasShape(value: unknown, shape: Shape): boolean {
  return shape === "list" ? Array.isArray(value) : typeof value === "object" && value !== null && !Array.isArray(value);
}

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

/** A name the store-name rule allows, beside the document, for a damaged copy. */
export function rescueName(file: string, now: number = Date.now()): string {
  const d = new Date(now);
  const stamp = `${d.getFullYear()}${pad2(d.getMonth() + 1)}${pad2(d.getDate())}-${pad2(d.getHours())}${pad2(d.getMinutes())}${pad2(d.getSeconds())}`;
  return file.replace(/\.json$/, "") + `.damaged-${stamp}.json`;
}

interface Lane {
  /** Settles when the last write started for the document has ended. */
  tail: Promise<void>;
  /** The write waiting for `tail`, which will send `latest`. */
  next: Promise<void> | null;
  latest: ContentFn;
  report: boolean;
}

export function createPersistence(store: ClientStoreApi, deps: PersistenceDeps) {
  const timers = new Map<StoreFile, ReturnType<typeof setTimeout>>();
  const pending = new Map<StoreFile, ContentFn>();
  const lanes = new Map<StoreFile, Lane>();
  const blocked = new Map<StoreFile, string>();
  const failing = new Set<StoreFile>();
  let watching = false;

  async function send(file: StoreFile, content: ContentFn, report: boolean): Promise<void> {
    try {
      await deps.storeWrite(file, JSON.stringify(content()));
      failing.delete(file);
    } catch (failure) {
      const text = failureText(failure);
      console.error("save failed", file, text);
      // Shown once, until a write of the document succeeds again.
      if (report && !failing.has(file)) deps.pushToast(translate("store.saveFailed", { f: file, e: text }), "error");
      failing.add(file);
      throw failure;
    }
  }

  /**
   * Writes the document after its running write (if any) has ended, with the
   * newest content asked for by then. Rejects with the write's failure.
   */
  function write(file: StoreFile, content: ContentFn, report = true): Promise<void> {
    const reason = blocked.get(file);
    if (reason !== undefined) return Promise.reject(new Error(reason));
    let lane = lanes.get(file);
    if (!lane) {
      lane = { tail: Promise.resolve(), next: null, latest: content, report };
      lanes.set(file, lane);
    }
    const current = lane;
    if (current.next) {
      current.latest = content;
      current.report &&= report;
      return current.next;
    }
    current.latest = content;
    current.report = report;
    const next = current.tail.then(() => {
      current.next = null;
      return send(file, current.latest, current.report);
    });
    current.next = next;
    current.tail = next.catch(() => undefined);
    return next;
  }

  /** Per-file trailing debounce: each call postpones the write by the full delay. */
  function scheduleSave(file: StoreFile, content: ContentFn, delay: number): void {
    const timer = timers.get(file);
    if (timer !== undefined) clearTimeout(timer);
    pending.set(file, content);
    timers.set(
      file,
      setTimeout(() => {
        timers.delete(file);
        pending.delete(file);
        write(file, content).catch(() => undefined);
      }, delay),
    );
  }

  /** Runs the flush hooks, then writes every pending document at once and waits for the writes. */
  async function flushSaves(): Promise<void> {
    finishCache();
    for (const hook of flushHooks) {
      try {
        hook();
      } catch {
        // A failing hook must not keep the other documents from being written.
      }
    }
    const writes: Promise<void>[] = [];
    for (const [file, content] of pending) {
      clearTimeout(timers.get(file));
      timers.delete(file);
      pending.delete(file);
      writes.push(write(file, content));
    }
    // Writes already under way end before the flush does.
    for (const lane of lanes.values()) writes.push(lane.tail);
    await Promise.allSettled(writes);
  }

  const contentOf: Record<StoreRole, ContentFn> = {
    settings: () => store.getState().settings,
    cache: () => {
      finishCache();
      return store.getState().eventsBySource;
    },
    local: () => store.getState().localEvents,
    notes: () => store.getState().notes,
    noteMeta: () => store.getState().noteMeta,
    bookmarks: () => store.getState().bookmarks,
    shares: () => store.getState().shares,
    meta: (): StateDocument => {
      const s = store.getState();
      return {
        sync: s.sync,
        unread: s.unread,
        weather: s.weather,
        clockWeather: s.clockWeather,
        onboardingDismissed: s.onboardingDismissed,
      };
    },
  };

  /** Subscribes the debounced writes; changes before the load is complete are never written. */
  function watchStores(): void {
    if (watching) return;
    watching = true;
    store.subscribe((state, previous) => {
      if (!state.loaded || applyingLoad) return;
      for (const role of Object.keys(persisted) as StoreRole[]) {
        const { parts, delay } = persisted[role];
        if (parts.some((part) => state[part] !== previous[part])) scheduleSave(storeFiles[role], contentOf[role], delay);
      }
    });
    if (typeof window !== "undefined" && typeof window.addEventListener === "function") {
      window.addEventListener("beforeunload", () => void flushSaves());
    }
  }

  /**
   * Reads one document: its parsed value without the entries of a wrong shape,
   * or the empty value when it cannot be used. A damaged document is copied
   * beside itself first, with a notice; `rescued` then holds its role.
   */
  async function readDocument(role: StoreRole, shape: Shape, rescued: Set<StoreRole>): Promise<unknown> {
    const file = storeFiles[role];
    let text: string | null;
    try {
      text = await deps.storeRead(file);
    } catch (failure) {
      // Content unknown: replacing it could destroy the user's data.
      const reason = translate("store.unreadable", { f: file, e: failureText(failure) });
      blocked.set(file, reason);
      deps.pushToast(reason, "error");
      return undefined;
    }
    if (text === null || text.trim() === "") return undefined;
    let value: unknown;
    let damaged = false;
    try {
      value = JSON.parse(text);
      if (value === null) return undefined;
      if (!hasShape(value, shape)) throw new Error("unexpected document");
    } catch {
      damaged = true;
      value = undefined;
    }
    if (!damaged) {
      const clean = cleanDocument(role, value);
      if (clean.dropped === 0) return value;
      value = clean.value;
    }
    const copy = rescueName(file);
    try {
      await deps.storeWrite(copy, text);
      deps.pushToast(translate(damaged ? "store.damaged" : "store.entriesDropped", { f: file, c: copy }), "error");
      rescued.add(role);
    } catch (failure) {
      const reason = translate("store.damagedKept", { f: file, e: failureText(failure) });
      blocked.set(file, reason);
      deps.pushToast(reason, "error");
    }
    return value;
  }

  /** The cache events that come after the first frame, and how to finish reading them. */
  let pendingCache: PendingCache | null = null;
  /** True while the load itself changes the store: such changes are never written back. */
  let applyingLoad = false;

  /**
   * Puts the rest of the cache into the store at once. A list that something
   * else replaced meanwhile (a synchronisation, a removed source) stays as it is.
   */
  function finishCache(): void {
    const pending = pendingCache;
    if (!pending) return;
    pendingCache = null;
    store.setState = pending.setState;
    const lists = pending.complete();
    const current = store.getState().eventsBySource;
    const next: Record<string, Event[]> = { ...current };
    let changed = false;
    for (const [sourceId, { first, full }] of lists) {
      if (current[sourceId] !== first || full === first) continue;
      next[sourceId] = full;
      changed = true;
    }
    if (!changed) return;
    applyingLoad = true;
    try {
      store.setState({ eventsBySource: next });
    } finally {
      applyingLoad = false;
    }
  }

  /** Fills the store from the documents; the load itself writes no document. */
  async function loadStores(): Promise<void> {
    const rescued = new Set<StoreRole>();
    const values = await Promise.all(loadOrder.map(({ role, shape }) => readDocument(role, shape, rescued)));
    const doc = Object.fromEntries(loadOrder.map(({ role }, i) => [role, values[i]])) as Partial<Record<StoreRole, unknown>>;

    const settings = mergeSettings(doc.settings);
    const localEvents = reanchorEvents((doc.local ?? []) as Event[]);

    const migrated = migrateGraphIds({
      settings,
      cache: {},
      notes: (doc.notes ?? {}) as Record<string, string>,
      noteMeta: (doc.noteMeta ?? {}) as Record<string, NoteMeta>,
    });

    const rawCache = (doc.cache ?? {}) as Record<string, Event[]>;
    const msSources = microsoftSources(settings);
    const fixId = graphIdFixer(msSources);
    const intern = createInterner();
    const plain = (event: Event): Event => reanchorEvent(intern(event));
    const graph = (event: Event): Event => {
      const id = fixId(event.id);
      return plain(id === event.id ? event : { ...event, id });
    };
    const prepareFor = (sourceId: string) => (msSources.includes(sourceId) ? graph : plain);
    const total = Object.values(rawCache).reduce((n, list) => n + (Array.isArray(list) ? list.length : 0), 0);
    const { cursor } = store.getState();
    const sliced = total >= (deps.sliceFrom ?? defaultSliceFrom) ? slicedCache(rawCache, prepareFor, firstWindow(cursor)) : null;
    const cache: Record<string, Event[]> = {};
    if (sliced) for (const [sourceId, { first }] of sliced.lists) cache[sourceId] = first;
    for (const [sourceId, list] of Object.entries(rawCache)) {
      if (!Object.hasOwn(cache, sourceId)) cache[sourceId] = Array.isArray(list) ? list.map(prepareFor(sourceId)) : list;
    }

    const meta = (doc.meta ?? {}) as Partial<StateDocument>;
    const sync: Record<string, SourceSync> = {};
    for (const [id, entry] of Object.entries(meta.sync ?? {})) {
      // A synchronisation cut short by the end of the program is not running any more.
      sync[id] = entry?.state === "syncing" ? { ...entry, state: "idle" } : entry;
    }

    applyingLoad = true;
    try {
      store.setState({
        loaded: true,
        settings: migrated.settings,
        eventsBySource: cache,
        localEvents,
        notes: migrated.notes,
        noteMeta: migrated.noteMeta,
        bookmarks: (doc.bookmarks ?? []) as ClientStore["bookmarks"],
        shares: (doc.shares ?? []) as ClientStore["shares"],
        sync,
        unread: meta.unread ?? {},
        weather: meta.weather ?? null,
        clockWeather: meta.clockWeather ?? {},
        onboardingDismissed: meta.onboardingDismissed ?? false,
      });
    } finally {
      applyingLoad = false;
    }

    if (sliced) {
      // Until the rest is in, a change of the event cache first completes it, so
      // that no change is made to a list that still lacks events.
      const setState = store.setState;
      pendingCache = { ...sliced, setState };
      store.setState = ((partial: Parameters<typeof setState>[0], replace?: boolean) => {
        const result = typeof partial === "function" ? partial(store.getState()) : partial;
        if (result && typeof result === "object" && "eventsBySource" in result) {
          finishCache();
          return typeof partial === "function" ? setState(partial, replace as false) : setState(result, replace as false);
        }
        return setState(result as Partial<ClientStore>, replace as false);
      }) as typeof setState;
      const later = deps.later ?? browserLater;
      const step = (afterFrame: boolean) =>
        later(() => {
          if (pendingCache?.step !== sliced.step) return;
          if (sliced.step()) finishCache();
          else step(false);
        }, afterFrame);
      step(true);
    }

    // A rescued document is replaced by what the store now holds, so the next
    // start does not find it damaged and rescue it again.
    for (const role of rescued) write(storeFiles[role], contentOf[role]).catch(() => undefined);
  }

  /**
   * Splits a large cache: the events near the cursor are prepared at once, the
   * others slice by slice. Every list keeps the order it was stored in.
   */
  function slicedCache(
    rawCache: Record<string, Event[]>,
    prepareFor: (sourceId: string) => (event: Event) => Event,
    window: { from: number; to: number },
  ) {
    const size = Math.max(1, deps.sliceSize ?? defaultSliceSize);
    const lists = new Map<string, { first: Event[]; full: Event[] }>();
    const rest: { list: Event[]; raw: readonly Event[]; index: number[]; prepare: (event: Event) => Event }[] = [];
    for (const [sourceId, raw] of Object.entries(rawCache)) {
      if (!Array.isArray(raw)) continue;
      const prepare = prepareFor(sourceId);
      const full: Event[] = new Array<Event>(raw.length);
      const first: Event[] = [];
      const later: number[] = [];
      for (let i = 0; i < raw.length; i++) {
        const event = raw[i]!;
        if (event.start < window.to && (event.end > window.from || event.start >= window.from)) {
          full[i] = prepare(event);
          first.push(full[i]!);
        } else later.push(i);
      }
      // A list with nothing left to read is complete as it is.
      lists.set(sourceId, { first, full: later.length > 0 ? full : first });
      if (later.length > 0) rest.push({ list: full, raw, index: later, prepare });
    }
    let part = 0;
    let at = 0;
    /** Prepares one slice; true once every event is prepared. */
    const step = (limit = size): boolean => {
      let done = 0;
      while (part < rest.length && done < limit) {
        const { list, raw, index, prepare } = rest[part]!;
        const end = Math.min(index.length, at + limit - done);
        for (; at < end; at++, done++) list[index[at]!] = prepare(raw[index[at]!]!);
        if (at === index.length) {
          part++;
          at = 0;
        }
      }
      return part === rest.length;
    };
    const complete = () => {
      while (!step(Number.POSITIVE_INFINITY));
      return lists;
    };
    return { lists, step: () => step(), complete };
  }

  /** Empties the event cache and writes it at once; a failure of that write goes to the caller. */
  async function clearEventCache(): Promise<void> {
    store.setState({ eventsBySource: {}, sync: {}, unread: {} });
    await write(storeFiles.cache, () => ({}), false);
  }

  return { loadStores, watchStores, scheduleSave, flushSaves, clearEventCache };
}

export type Persistence = ReturnType<typeof createPersistence>;

export const { loadStores, watchStores, scheduleSave, flushSaves, clearEventCache } = createPersistence(clientStore, {
  storeRead: hostCommands.storeRead,
  storeWrite: hostCommands.storeWrite,
  pushToast: (text, kind) => pushClientToast(text, kind),
});
