// One key listener and one context-menu listener on the main page's window.
import { anyOverlayOpen } from "../quickadd/actions";
import { clientStore, type ClientStoreApi } from "../store/clientStore";
import { runShortcut } from "./commands";
import { isEditableTarget, shortcutFor, type ShortcutAction } from "./keys";

export interface WindowShortcutHandlers {
  keydown: (event: KeyboardEvent) => void;
  contextmenu: (event: MouseEvent) => void;
}

/** The two window listeners; start-up installs them once. */
export function windowShortcuts(store: ClientStoreApi = clientStore, run: (action: ShortcutAction) => void = runShortcut): WindowShortcutHandlers {
  return {
    keydown: (event) => {
      if (event.isComposing) return;
      const state = store.getState();
      const outcome = shortcutFor(
        { key: event.key, ctrl: event.ctrlKey, alt: event.altKey, meta: event.metaKey },
        { editable: isEditableTarget(event.target), handled: event.defaultPrevented, overlayOpen: anyOverlayOpen(state), page: state.page },
      );
      if (!outcome) return;
      if (outcome.prevent) event.preventDefault();
      run(outcome.action);
    },
    // The browser's own menu only where cut, copy and paste make sense.
    contextmenu: (event) => {
      if (!isEditableTarget(event.target)) event.preventDefault();
    },
  };
}
