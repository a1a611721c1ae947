// The reminder engine of the main page: the 15-second check, the active
// reminders and their window, the morning brief, the notification-area menu,
// and the host's events. Every host call here ignores its failure.
import type { HostEventName, WindowLabel } from "../bridge/host";
import { failureText } from "../bridge/host";
import type { ToastRequest, TrayUpdate } from "../bridge/types";
import { atMinutes, HOUR, MINUTE, startOfDay } from "../i18n/dates";
import { translate } from "../i18n/translate";
import { visibleEvents } from "../model/events";
import type { Event } from "../model/records";
import type { ClientStoreApi } from "../store/clientStore";
import { briefKey, duplicateKey, eventKey, firedFile, parseFired, serializeFired } from "./fired";
import { activeReminderOf, morningBrief, reminderToast, trayUpdate } from "./texts";
import type { ActiveReminder, ReminderAction, ReminderUpdate } from "./types";
import { nextJoinable, skipEnded } from "./upcoming";

/** How far ahead the check looks. */
export const lookAhead = 26 * HOUR;
/** Events that ended longer ago than this are not looked at; a reminder fires at most this late. */
export const lateness = 5 * MINUTE;
/** An active reminder goes this long after its event ends. */
export const keepAfterEnd = 2 * MINUTE;
export const briefWindow = 3 * HOUR;
/** A snooze never ends sooner than this. */
export const minSnooze = 60_000;
export const pushAfterOpen = 400;
export const pushAfterCheck = 300;

export interface ReminderHost {
  storeRead(name: string): Promise<string | null>;
  storeWrite(name: string, content: string): Promise<void>;
  showToast(req: ToastRequest): Promise<void>;
  updateTray(update: TrayUpdate): Promise<void>;
  openReminderWindow(): Promise<void>;
  closeReminderWindow(): Promise<void>;
  focusMain(): Promise<void>;
  quitApp(): Promise<void>;
}

export interface ReminderDeps {
  store: ClientStoreApi;
  clock: () => number;
  /** Inside the application: the window, tray and event calls are made only then. */
  inApp: boolean;
  host: ReminderHost;
  openLink(url: string): Promise<void>;
  subscribe(event: HostEventName, handler: (e: { payload: unknown }) => void): Promise<() => void>;
  sendToWindow(label: WindowLabel, event: HostEventName, payload: unknown): Promise<void>;
  flushSaves(): Promise<void>;
  pushToast(text: string, kind?: "info" | "error"): unknown;
  muteFor(minutes: number): void;
  playChime(): void;
  isDark(theme: string): boolean;
}

const ignore = () => undefined;

function byStart(a: ActiveReminder, b: ActiveReminder): number {
  return a.start - b.start;
}

const actionNames = new Set(["dismiss", "dismissAll", "snooze", "join", "open"]);

export function createReminderEngine(deps: ReminderDeps) {
  const { store, clock, host } = deps;
  let fired = new Map<string, number>();
  /** Marked keys not yet written successfully. */
  let unsaved = false;
  let writing: Promise<void> = Promise.resolve();
  let lastTray: string | undefined;

  function later(ms: number, run: () => void): void {
    setTimeout(run, ms);
  }

  /** Writes the whole document after any write still running. */
  function writeFired(): Promise<void> {
    unsaved = false;
    writing = writing.then(() =>
      host.storeWrite(firedFile, serializeFired(fired)).catch(() => {
        unsaved = true;
      }),
    );
    return writing;
  }

  function setReminders(list: ActiveReminder[]): void {
    store.setState({ activeReminders: list });
  }

  function pushReminderWindow(): void {
    if (!deps.inApp) return;
    const { settings, activeReminders } = store.getState();
    const update: ReminderUpdate = {
      reminders: activeReminders.filter((r) => r.snoozedUntil === undefined),
      dark: deps.isDark(settings.theme),
      accent: settings.accent || "quillon",
      lang: settings.language === "pt" ? "pt" : "en",
      hour12: settings.hour12,
    };
    deps.sendToWindow("reminder", "reminders:update", update).catch(ignore);
    if (update.reminders.length === 0) host.closeReminderWindow().catch(ignore);
  }

  function fireReminder(event: Event): void {
    const { settings } = store.getState();
    const options = settings.reminders;
    const reminder = activeReminderOf(event, settings);
    store.setState((state) => ({
      activeReminders: [...state.activeReminders.filter((r) => r.eventId !== reminder.eventId), reminder].sort(byStart),
    }));
    if (options.toast) {
      host.showToast(reminderToast(reminder, settings, clock())).catch(ignore);
    } else if (options.sound) {
      deps.playChime();
    }
    if (options.popup) {
      host.openReminderWindow().catch(ignore);
      later(pushAfterOpen, pushReminderWindow);
    }
  }

  function updateTrayState(): void {
    if (!deps.inApp) return;
    const state = store.getState();
    const update = trayUpdate(visibleEvents(state), clock(), state.settings);
    const text = JSON.stringify(update);
    if (text === lastTray) return;
    lastTray = text;
    host.updateTray(update).catch(() => {
      // Sent again at the next check.
      if (lastTray === text) lastTray = undefined;
    });
  }

  /** The check run at start-up and every 15 seconds. */
  function checkReminders(): Promise<void> {
    const state = store.getState();
    if (!state.loaded) return Promise.resolve();
    const now = clock();
    const { settings } = state;
    const options = settings.reminders;
    const muted = settings.muteUntil > now;
    const events = visibleEvents(state);
    let marked = false;

    const sources = new Map(settings.sources.map((source) => [source.id, source]));
    const defaults = Array.isArray(options.defaults) ? options.defaults : [];
    const horizon = now + lookAhead;
    const endedBefore = now - lateness;
    for (let i = skipEnded(events, endedBefore); i < events.length; i++) {
      const event = events[i]!;
      if (event.start > horizon) break;
      if (event.end < endedBefore || event.kind === "holiday" || event.myStatus === "declined") continue;
      if (event.allDay && !options.allDay) continue;
      const source = sources.get(event.sourceId);
      if (!source || source.reminders === false) continue;

      let offsets: readonly number[];
      if (event.allDay) offsets = [0];
      else if (options.useEventReminders && event.reminders?.length) offsets = [...new Set([...defaults, ...event.reminders])];
      else offsets = defaults;

      let fire = false;
      for (const offset of offsets) {
        const due = event.allDay ? atMinutes(event.start, settings.workStart) : event.start - offset * MINUTE;
        if (now < due) continue;
        const key = eventKey(event, offset);
        if (fired.has(key)) continue;
        fired.set(key, now);
        marked = true;
        const dup = duplicateKey(event, offset);
        if (!fired.has(dup)) {
          fired.set(dup, now);
          fire = true;
        }
      }
      const tooLate = event.allDay ? now > event.end : now > event.start + lateness;
      if (fire && !muted && !tooLate) fireReminder(event);
    }

    // Snoozed reminders wake; reminders of events over for two minutes go.
    const before = store.getState().activeReminders;
    let changed = false;
    let woke = false;
    const kept: ActiveReminder[] = [];
    for (const reminder of before) {
      if (now - reminder.end >= keepAfterEnd) {
        changed = true;
        continue;
      }
      if (reminder.snoozedUntil !== undefined && reminder.snoozedUntil <= now) {
        const { snoozedUntil: _, ...awake } = reminder;
        kept.push(awake);
        changed = woke = true;
        continue;
      }
      kept.push(reminder);
    }
    if (changed) {
      setReminders(kept);
      if (woke && !muted) {
        if (options.popup) host.openReminderWindow().catch(ignore);
        if (options.sound && !options.toast) deps.playChime();
      }
      later(pushAfterCheck, pushReminderWindow);
    }

    if (options.dailyBrief && !muted) {
      const key = briefKey(now);
      const due = atMinutes(now, options.dailyBriefAt);
      const workDay = settings.workDays.includes(new Date(now).getDay());
      if (workDay && now >= due && now < due + briefWindow && !fired.has(key)) {
        fired.set(key, now);
        marked = true;
        host.showToast(morningBrief(events, now, settings)).catch(ignore);
      }
    }

    const written = marked ? writeFired() : Promise.resolve();
    updateTrayState();
    return written;
  }

  function handleReminderAction(payload: unknown): void {
    if (!payload || typeof payload !== "object") return;
    const { action, eventId, minutes } = payload as Partial<ReminderAction>;
    if (typeof action !== "string" || !actionNames.has(action)) return;
    const list = store.getState().activeReminders;
    const reminder = list.find((r) => r.eventId === eventId);
    const without = () => setReminders(list.filter((r) => r !== reminder));
    const now = clock();
    switch (action) {
      case "dismissAll":
        setReminders([]);
        break;
      case "dismiss":
        if (reminder) without();
        break;
      case "snooze":
        if (reminder) {
          const target =
            minutes === -1 ? reminder.start : now + (typeof minutes === "number" && minutes > 0 ? minutes : 5) * MINUTE;
          const snoozedUntil = Math.max(target, now + minSnooze);
          setReminders(list.map((r) => (r === reminder ? { ...r, snoozedUntil } : r)));
        }
        break;
      case "join":
        if (reminder) {
          if (reminder.meetingUrl) deps.openLink(reminder.meetingUrl).catch(ignore);
          without();
        }
        break;
      case "open":
        if (reminder) {
          host.focusMain().catch(ignore);
          store.setState({ page: "calendar", cursor: startOfDay(reminder.start), selectedId: reminder.eventId });
        }
        break;
    }
    pushReminderWindow();
  }

  async function joinNextMeeting(): Promise<void> {
    const target = nextJoinable(visibleEvents(store.getState()), clock());
    if (!target?.meetingUrl) {
      deps.pushToast(translate("rem.noLink"));
      return;
    }
    try {
      await deps.openLink(target.meetingUrl);
    } catch (failure) {
      deps.pushToast(failureText(failure), "error");
    }
  }

  function openEvent(payload: unknown): void {
    if (typeof payload !== "string") return;
    const event = visibleEvents(store.getState()).find((e) => e.id === payload);
    store.setState((state) => ({
      page: "calendar",
      cursor: event ? startOfDay(event.start) : state.cursor,
      selectedId: payload,
    }));
  }

  async function quit(): Promise<void> {
    await Promise.allSettled([deps.flushSaves(), unsaved ? writeFired() : writing]);
    await host.quitApp().catch(ignore);
  }

  function trayAction(payload: unknown): void {
    if (payload === "mute") {
      deps.muteFor(60);
    } else if (payload === "nolink") {
      const text = translate("rem.noLink");
      host.showToast({ title: "orvalis", body: text, silent: true }).catch(ignore);
      deps.pushToast(text);
    } else if (payload === "quit") {
      void quit();
    }
  }

  /** Loads the fired keys; in the application, subscribes to the four events. */
  async function listenHostEvents(): Promise<() => void> {
    let text: string | null = null;
    try {
      text = await host.storeRead(firedFile);
    } catch {
      // Unreadable counts as empty.
    }
    const loaded = parseFired(text, clock());
    // Keys marked while the document was being read stay.
    for (const [key, at] of fired) loaded.set(key, at);
    fired = loaded;
    if (!deps.inApp) return ignore;

    const handlers: [HostEventName, (e: { payload: unknown }) => void][] = [
      ["reminders:ready", () => pushReminderWindow()],
      ["reminders:action", (e) => handleReminderAction(e.payload)],
      ["open-event", (e) => openEvent(e.payload)],
      ["tray-action", (e) => trayAction(e.payload)],
    ];
    // A subscription that fails is left out; the others still serve.
    const results = await Promise.allSettled(handlers.map(([name, handler]) => deps.subscribe(name, handler)));
    const ends = results.flatMap((r) => (r.status === "fulfilled" ? [r.value] : []));
    return () => {
      for (const end of ends) end();
    };
  }

  function testReminder(): void {
    const now = clock();
    const id = `test:${now}`;
    fireReminder({
      id,
      uid: id,
      sourceId: "local",
      title: translate("set.testTitle"),
      start: now + 5 * MINUTE,
      end: now + 35 * MINUTE,
      allDay: false,
      meetingProvider: "Google Meet",
      meetingUrl: "https://meet.google.com/abc-defg-hij",
    });
  }

  return {
    checkReminders,
    fireReminder,
    pushReminderWindow,
    handleReminderAction,
    listenHostEvents,
    joinNextMeeting,
    updateTrayState,
    testReminder,
    /** The fired keys, for tests. */
    firedKeys: (): ReadonlyMap<string, number> => fired,
  };
}

export type ReminderEngine = ReturnType<typeof createReminderEngine>;
