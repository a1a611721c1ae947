// Test-only page: exposes the store and the bridge of the real sources, built
// the same way as the pages, so a browser test can drive them standalone.
import { copyText } from "../../src/bridge/links";
import { patchSettings } from "../../src/store/actions";
import { clientStore } from "../../src/store/clientStore";
import { flushSaves, loadStores, watchStores } from "../../src/store/persistence";

declare global {
  interface Window {
    harness: unknown;
  }
}

window.harness = {
  loadStores,
  watchStores,
  flushSaves,
  patchSettings,
  copyText,
  state: () => clientStore.getState(),
};
