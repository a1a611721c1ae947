// Test-only page: the real main page with its store reachable, and a recorder
// in place of the synchronisation of one source.
import { installRemoteSeams } from "../../src/model/adapters";
import { clientStore, type ClientStore } from "../../src/store/clientStore";
import "../../src/main";

declare global {
  interface Window {
    settingsApp: unknown;
  }
}

const synced: { id: string; forced: boolean | undefined; at: number }[] = [];

window.settingsApp = {
  state: () => clientStore.getState(),
  setState: (patch: Partial<ClientStore>) => clientStore.setState(patch),
  synced,
  recordSyncs: () =>
    installRemoteSeams({
      syncSource: async (id, forced) => {
        synced.push({ id, forced, at: performance.now() });
      },
    }),
};
