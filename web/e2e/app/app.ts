// Test-only page: the real main page, with its store reachable from the test.
import { pushToast, selectEvent } from "../../src/store/actions";
import { clientStore } from "../../src/store/clientStore";
import { flushSaves } from "../../src/store/persistence";
import "../../src/main";

declare global {
  interface Window {
    app: unknown;
  }
}

window.app = {
  state: () => clientStore.getState(),
  pushToast,
  flushSaves,
  select: selectEvent,
  setState: (patch: Parameters<typeof clientStore.setState>[0]) => clientStore.setState(patch),
};
