// The main page's start-up sequence. It runs once per page, however often it is
// called (React mounts the root twice in strict mode).
import { hostCommands } from "../bridge/commands";
import { setHour12, setLanguage, translate } from "../i18n/translate";
import { pushToast } from "../store/actions";
import { clientStore, type ClientStoreApi } from "../store/clientStore";
import { loadStores, watchStores } from "../store/persistence";
import { joinBinding } from "../reminders/joinKey";
import { checkReminders, joinNextMeeting, listenHostEvents } from "../reminders/reminderEngine";
import { syncEngine } from "../sync/syncEngine";
import { syncBindings, windowKeyHandler, type KeyBinding } from "./windowKeys";

export const clockTick = 15_000;
/** Focus or visibility resynchronises only after this long since the last time. */
export const resyncAfter = 300_000;

/** What start-up needs of the host. */
export interface StartHost {
  setCloseToTray(enabled: boolean): Promise<void>;
  /** Answers the shortcuts the host could not register. */
  setGlobalHotkeys(enabled: boolean): Promise<string[]>;
  appReady(): Promise<void>;
}

export interface StartSync {
  syncAll(forced?: boolean): Promise<void>;
  refreshWeather(forced?: boolean): Promise<void>;
  startScheduler(): () => void;
}

/** The browser's window and document, as far as start-up uses them. */
export interface StartWindow {
  addEventListener(type: string, listener: (event: never) => void): void;
  requestAnimationFrame(run: () => void): unknown;
  setTimeout(run: () => void, ms: number): unknown;
  setInterval(run: () => void, ms: number): unknown;
  hidden(): boolean;
  document: { addEventListener(type: string, listener: () => void): void };
}

export interface StartDeps {
  store: ClientStoreApi;
  loadStores: () => Promise<void>;
  watchStores: () => void;
  host: StartHost;
  sync: StartSync;
  pushToast: (text: string, kind?: "info" | "error") => unknown;
  window: StartWindow;
  /** Rows of the window's keyboard handler; Ctrl+R and F5 are among them. */
  keyBindings: () => readonly KeyBinding[];
  /** Host and reminder-page events and the fired-reminder keys; awaited before the window shows. */
  listenHostEvents?: () => Promise<void>;
  checkReminders?: () => void;
  clock?: () => number;
}

export function createStartPage(deps: StartDeps): () => Promise<void> {
  let started: Promise<void> | null = null;
  const clock = deps.clock ?? Date.now;
  const win = deps.window;
  const ignore = () => undefined;

  async function run(): Promise<void> {
    const { store, host, sync } = deps;
    await deps.loadStores();
    const { settings } = store.getState();
    setLanguage(settings.language);
    setHour12(settings.hour12);
    deps.watchStores();

    host.setCloseToTray(settings.closeToTray).catch(ignore);
    if (settings.globalHotkeys) {
      host.setGlobalHotkeys(true).then((busy) => {
        if (Array.isArray(busy) && busy.length > 0) deps.pushToast(translate("set.hotkeysBusy", { k: busy.join(", ") }), "error");
      }, ignore);
    }

    if (deps.listenHostEvents) await deps.listenHostEvents().catch(ignore);

    // A page in a window that is still hidden draws no frames: there the next task has to do.
    const ready = () => void host.appReady().catch(ignore);
    if (win.hidden()) win.setTimeout(ready, 0);
    else win.requestAnimationFrame(ready);

    deps.checkReminders?.();
    sync.syncAll().catch(ignore);
    sync.refreshWeather(true).catch(ignore);

    sync.startScheduler();
    win.setInterval(() => {
      store.setState({ now: clock() });
      deps.checkReminders?.();
    }, clockTick);

    win.addEventListener("online", () => {
      store.setState({ online: true });
      sync.syncAll().catch(ignore);
    });
    win.addEventListener("offline", () => store.setState({ online: false }));
    let lastResync = clock();
    const regained = () => {
      const now = clock();
      store.setState({ now });
      if (now - lastResync <= resyncAfter) return;
      lastResync = now;
      sync.syncAll().catch(ignore);
    };
    win.addEventListener("focus", regained);
    win.document.addEventListener("visibilitychange", () => {
      if (!win.hidden()) regained();
    });

    win.addEventListener("keydown", windowKeyHandler(deps.keyBindings()) as (event: never) => void);
  }

  return () => (started ??= run());
}

function browserWindow(): StartWindow {
  return {
    addEventListener: (type, listener) => window.addEventListener(type, listener as EventListener),
    requestAnimationFrame: (run) => window.requestAnimationFrame(() => run()),
    setTimeout: (run, ms) => window.setTimeout(run, ms),
    setInterval: (run, ms) => window.setInterval(run, ms),
    hidden: () => document.visibilityState === "hidden",
    document: { addEventListener: (type, listener) => document.addEventListener(type, listener) },
  };
}

/** The main page's start-up. */
export const startPage = createStartPage({
  store: clientStore,
  loadStores,
  watchStores,
  host: hostCommands,
  sync: syncEngine,
  pushToast,
  window: browserWindow(),
  keyBindings: () => [...syncBindings(syncEngine.syncAll), joinBinding(joinNextMeeting)],
  listenHostEvents: () => listenHostEvents().then(() => undefined),
  checkReminders: () => void checkReminders(),
});
