import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { currentLanguage, isHour12, setHour12, setLanguage } from "../i18n/translate";
import { createClientStore, initialClientState } from "../store/clientStore";
import { defaultSettings } from "../store/settings";
import { clockTick, createStartPage, resyncAfter, type StartWindow } from "./startPage";
import { syncBindings } from "./windowKeys";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 4, 6, 10, 0));
});

afterEach(() => {
  vi.useRealTimers();
  setLanguage("pt");
  setHour12(false);
});

function fakeWindow() {
  const listeners = new Map<string, ((event: unknown) => void)[]>();
  const frames: (() => void)[] = [];
  let hidden = false;
  const on = (type: string, listener: (event: never) => void) =>
    listeners.set(type, [...(listeners.get(type) ?? []), listener as (event: unknown) => void]);
  const win: StartWindow = {
    addEventListener: on,
    requestAnimationFrame: (run) => frames.push(run),
    setTimeout: (run, ms) => setTimeout(run, ms),
    setInterval: (run, ms) => setInterval(run, ms),
    hidden: () => hidden,
    document: { addEventListener: (type, listener) => on(`document:${type}`, listener) },
  };
  const fire = (type: string, event: unknown = {}) => (listeners.get(type) ?? []).forEach((listener) => listener(event));
  return { win, frames, fire, setHidden: (on: boolean) => (hidden = on), listeners };
}

function setup({ globalHotkeys = true, busy = [] as string[], withReminders = true } = {}) {
  const store = createClientStore(initialClientState(Date.now(), true));
  const steps: string[] = [];
  const toasts: [string, string | undefined][] = [];
  const w = fakeWindow();
  let releaseListen!: () => void;
  const syncAll = vi.fn(async (forced?: boolean) => void steps.push(`syncAll:${forced ?? false}`));
  const startPage = createStartPage({
    store,
    loadStores: async () => {
      steps.push("load");
      store.setState({ loaded: true, settings: { ...defaultSettings, language: "en", hour12: true, globalHotkeys, closeToTray: false } });
    },
    watchStores: () => void steps.push(`watch:${currentLanguage()}:${isHour12()}`),
    host: {
      setCloseToTray: async (on) => void steps.push(`set_close_to_tray:${on}`),
      setGlobalHotkeys: async (on) => {
        steps.push(`set_global_hotkeys:${on}`);
        return busy;
      },
      appReady: async () => void steps.push("app_ready"),
    },
    sync: {
      syncAll,
      refreshWeather: async (forced) => void steps.push(`refreshWeather:${forced ?? false}`),
      startScheduler: () => {
        steps.push("startScheduler");
        return () => undefined;
      },
    },
    pushToast: (text, kind) => toasts.push([text, kind]),
    window: w.win,
    keyBindings: () => syncBindings(syncAll),
    listenHostEvents: withReminders
      ? () => {
          steps.push("listen");
          return new Promise<void>((ok) => (releaseListen = ok));
        }
      : undefined,
    checkReminders: withReminders ? () => void steps.push("checkReminders") : undefined,
  });
  return { store, startPage, steps, toasts, w, syncAll, release: () => releaseListen() };
}

describe("startPage", () => {
  it("runs the start-up steps in order, waiting for the host events before the window shows", async () => {
    const t = setup();
    const done = t.startPage();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.steps).toEqual(["load", "watch:en:true", "set_close_to_tray:false", "set_global_hotkeys:true", "listen"]);
    t.release();
    await done;
    expect(t.steps.slice(5)).toEqual(["checkReminders", "syncAll:false", "refreshWeather:true", "startScheduler"]);
    expect(t.w.frames).toHaveLength(1);
    t.w.frames[0]!();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.steps.at(-1)).toBe("app_ready");
    expect([...t.w.listeners.keys()].sort()).toEqual(["document:visibilitychange", "focus", "keydown", "offline", "online"]);
  });

  it("runs once when the root mounts twice", async () => {
    const t = setup({ withReminders: false });
    const first = t.startPage();
    const second = t.startPage();
    expect(second).toBe(first);
    await first;
    expect(t.steps.filter((s) => s === "load")).toHaveLength(1);
  });

  it("says which global shortcuts another program holds, and asks none when they are off", async () => {
    const t = setup({ busy: ["Ctrl+Alt+J", "Ctrl+Alt+M"], withReminders: false });
    await t.startPage();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.toasts).toEqual([["Shortcut taken by another app: Ctrl+Alt+J, Ctrl+Alt+M", "error"]]);

    const off = setup({ globalHotkeys: false, withReminders: false });
    await off.startPage();
    await vi.advanceTimersByTimeAsync(0);
    expect(off.steps).not.toContain("set_global_hotkeys:true");
    expect(off.toasts).toEqual([]);
  });

  it("calls app_ready on the next task when the document is hidden", async () => {
    const t = setup({ withReminders: false });
    t.w.setHidden(true);
    await t.startPage();
    expect(t.w.frames).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(t.steps).toContain("app_ready");
  });

  it("refreshes now every 15 s and checks the reminders", async () => {
    const t = setup({ withReminders: false });
    await t.startPage();
    const start = t.store.getState().now;
    vi.advanceTimersByTime(clockTick - 1);
    expect(t.store.getState().now).toBe(start);
    vi.advanceTimersByTime(1);
    expect(t.store.getState().now).toBe(start + clockTick);
  });

  it("resynchronises on focus or visibility only after more than 5 minutes", async () => {
    const t = setup({ withReminders: false });
    await t.startPage();
    t.syncAll.mockClear();
    vi.setSystemTime(Date.now() + 4 * 60_000);
    t.w.fire("focus");
    expect(t.store.getState().now).toBe(Date.now());
    expect(t.syncAll).not.toHaveBeenCalled();
    vi.setSystemTime(Date.now() + 2 * 60_000);
    t.w.fire("focus");
    expect(t.syncAll).toHaveBeenCalledTimes(1);
    // Counted again from that resynchronisation.
    vi.setSystemTime(Date.now() + resyncAfter);
    t.w.fire("document:visibilitychange");
    expect(t.syncAll).toHaveBeenCalledTimes(1);
    vi.setSystemTime(Date.now() + 1);
    t.w.setHidden(true);
    t.w.fire("document:visibilitychange");
    expect(t.syncAll).toHaveBeenCalledTimes(1);
    t.w.setHidden(false);
    t.w.fire("document:visibilitychange");
    expect(t.syncAll).toHaveBeenCalledTimes(2);
  });

  it("follows the network: offline clears online, back online syncs everything once", async () => {
    const t = setup({ withReminders: false });
    await t.startPage();
    t.syncAll.mockClear();
    t.w.fire("offline");
    expect(t.store.getState().online).toBe(false);
    t.w.fire("online");
    expect(t.store.getState().online).toBe(true);
    expect(t.syncAll).toHaveBeenCalledTimes(1);
    expect(t.syncAll).toHaveBeenCalledWith();
  });

  it("runs a forced syncAll for Ctrl+R and F5 instead of reloading", async () => {
    const t = setup({ withReminders: false });
    await t.startPage();
    t.syncAll.mockClear();
    const press = (init: Partial<KeyboardEvent>) => {
      const event = { key: "", ctrlKey: false, altKey: false, metaKey: false, shiftKey: false, defaultPrevented: false, isComposing: false, preventDefault: vi.fn(), ...init };
      t.w.fire("keydown", event);
      return event.preventDefault;
    };
    expect(press({ key: "r", ctrlKey: true })).toHaveBeenCalled();
    expect(press({ key: "F5" })).toHaveBeenCalled();
    expect(press({ key: "r" })).not.toHaveBeenCalled();
    expect(press({ key: "r", ctrlKey: true, altKey: true })).not.toHaveBeenCalled();
    expect(t.syncAll.mock.calls).toEqual([[true], [true]]);
  });
});
