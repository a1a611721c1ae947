// A reminder engine over a test store, a recording host and the fake clock.
import { vi } from "vitest";
import type { HostEventName } from "../bridge/host";
import type { ToastRequest } from "../bridge/types";
import type { Event, Source } from "../model/records";
import { createClientStore, initialClientState } from "../store/clientStore";
import { defaultSettings, type ReminderSettings, type Settings } from "../store/settings";
import { createReminderEngine } from "./engine";

/** A local instant of May 2024 (8 May is a Wednesday). */
export const at = (h: number, m = 0, s = 0, day = 8) => new Date(2024, 4, day, h, m, s).getTime();

let counter = 0;
export function meeting(start: number, over: Partial<Event> = {}): Event {
  counter++;
  return {
    id: `local:m${counter}`,
    uid: `m${counter}`,
    sourceId: "local",
    title: "Reunião de equipa",
    start,
    end: start + 3_600_000,
    allDay: false,
    busy: true,
    ...over,
  };
}

export interface SetupOptions {
  settings?: Partial<Settings>;
  reminders?: Partial<ReminderSettings>;
  local?: Event[];
  bySource?: Record<string, Event[]>;
  sources?: Source[];
  inApp?: boolean;
  stored?: string | null | Error;
}

export function setup(options: SetupOptions = {}) {
  const store = createClientStore(initialClientState(Date.now(), true));
  const settings: Settings = {
    ...defaultSettings,
    eventProjects: {},
    // No brief unless a test asks for one, so it never mixes with reminder toasts.
    reminders: { ...defaultSettings.reminders, dailyBrief: false, ...options.reminders },
    sources: options.sources ?? defaultSettings.sources,
    ...options.settings,
  };
  store.setState({ loaded: true, settings, localEvents: options.local ?? [], eventsBySource: options.bySource ?? {} });

  const calls: { cmd: string; args?: unknown; at: number }[] = [];
  const record = (cmd: string) => (args?: unknown) => {
    calls.push({ cmd, args, at: Date.now() });
    return Promise.resolve();
  };
  const written: string[] = [];
  const handlers = new Map<HostEventName, (e: { payload: unknown }) => void>();
  const emitted: { label: string; event: string; payload: unknown }[] = [];
  const notices: { text: string; kind?: string }[] = [];
  const order: string[] = [];
  let chimes = 0;

  const deps = {
    store,
    clock: Date.now,
    inApp: options.inApp ?? true,
    host: {
      storeRead: vi.fn(async () => {
        const stored = options.stored;
        if (stored instanceof Error) throw stored;
        return stored ?? null;
      }),
      storeWrite: vi.fn(async (_name: string, content: string) => {
        order.push("reminders.json");
        written.push(content);
      }),
      showToast: record("show_toast"),
      updateTray: record("update_tray"),
      openReminderWindow: record("open_reminder_window"),
      closeReminderWindow: record("close_reminder_window"),
      focusMain: record("focus_main"),
      quitApp: vi.fn(async () => {
        order.push("quit_app");
      }),
    },
    openLink: vi.fn(async (url: string) => {
      calls.push({ cmd: "open_link", args: url, at: Date.now() });
    }),
    subscribe: vi.fn(async (event: HostEventName, handler: (e: { payload: unknown }) => void) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    }),
    sendToWindow: vi.fn(async (label: string, event: string, payload: unknown) => {
      emitted.push({ label, event, payload });
    }),
    flushSaves: vi.fn(async () => {
      order.push("flush");
    }),
    pushToast: (text: string, kind?: "info" | "error") => notices.push({ text, kind }),
    muteFor: vi.fn((minutes: number) => {
      const current = store.getState().settings;
      store.setState({ settings: { ...current, muteUntil: Date.now() + minutes * 60_000 } });
    }),
    playChime: () => void chimes++,
    isDark: (theme: string) => theme === "dark",
  };
  const engine = createReminderEngine(deps);

  const named = (cmd: string) => calls.filter((c) => c.cmd === cmd);
  return {
    engine,
    store,
    deps,
    calls,
    written,
    handlers,
    emitted,
    notices,
    order,
    chimes: () => chimes,
    named,
    toasts: () => named("show_toast").map((c) => c.args as ToastRequest),
    /** Runs the check every 15 s from `from` up to and including `to`. */
    async ticks(from: number, to: number) {
      vi.setSystemTime(from);
      for (let t = from; t <= to; t += 15_000) {
        await engine.checkReminders();
        vi.advanceTimersByTime(15_000);
      }
    },
  };
}

export const hhmm = (instant: number) => {
  const d = new Date(instant);
  return `${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;
};
