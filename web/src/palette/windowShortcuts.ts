// One key listener and one context-menu listener on the main page's window.
import { anyOverlayOpen } from "../quickadd/actions";
import { clientStore } from "../store/clientStore";
import { runShortcut } from "./commands";
import { isEditableTarget, shortcutFor } from "./keys";

let installed = false;

export function installWindowShortcuts(target: Window = window): void {
  if (installed) return;
  installed = true;
  target.addEventListener("keydown", (event) => {
    if (event.isComposing) return;
    const state = clientStore.getState();
    const outcome = shortcutFor(
      { key: event.key, ctrl: event.ctrlKey, alt: event.altKey, meta: event.metaKey },
      { editable: isEditableTarget(event.target), handled: event.defaultPrevented, overlayOpen: anyOverlayOpen(state), page: state.page },
    );
    if (!outcome) return;
    if (outcome.prevent) event.preventDefault();
    runShortcut(outcome.action);
  });
  // The browser's own menu only where cut, copy and paste make sense.
  target.addEventListener("contextmenu", (event) => {
    if (!isEditableTarget(event.target)) event.preventDefault();
  });
}
