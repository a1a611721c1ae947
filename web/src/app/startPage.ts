// The main page's start-up: load the store documents, apply the language and
// the clock format, start the debounced saves, then keep `now` fresh for the
// views. It runs once per page, however often it is called (React mounts the
// root twice in strict mode).
import { setHour12, setLanguage } from "../i18n/translate";
import { clientStore, type ClientStoreApi } from "../store/clientStore";
import { installWindowShortcuts } from "../palette/windowShortcuts";
import { loadStores, watchStores } from "../store/persistence";

export const clockTick = 15_000;

export interface StartDeps {
  store: ClientStoreApi;
  loadStores: () => Promise<void>;
  watchStores: () => void;
  installShortcuts?: () => void;
  clock?: () => number;
}

export function createStartPage(deps: StartDeps): () => Promise<void> {
  let started: Promise<void> | null = null;
  const clock = deps.clock ?? Date.now;

  async function run(): Promise<void> {
    await deps.loadStores();
    const { settings } = deps.store.getState();
    setLanguage(settings.language);
    setHour12(settings.hour12);
    deps.watchStores();
    deps.installShortcuts?.();
    setInterval(() => deps.store.setState({ now: clock() }), clockTick);
  }

  return () => (started ??= run());
}

export const startPage = createStartPage({ store: clientStore, loadStores, watchStores, installShortcuts: () => installWindowShortcuts() });
