// Opening and closing quick add, and handing its draft to the event editor.
import type { EventDraft } from "../model/records";
import { clientStore, type ClientStore, type ClientStoreApi } from "../store/clientStore";

/** An overlay of the main page is open. */
export function anyOverlayOpen(state: ClientStore): boolean {
  return state.editor !== null || state.searchOpen || state.addOpen || state.quickOpen || state.helpOpen || state.shareDraft !== null;
}

export function bindQuickAddActions(store: ClientStoreApi) {
  function openQuickAdd(): void {
    store.setState({ quickOpen: true });
  }

  function closeQuickAdd(): void {
    store.setState({ quickOpen: false });
  }

  /** Closes quick add and opens the editor with its draft. */
  function editQuickDraft(draft: EventDraft): void {
    store.setState({ quickOpen: false, editor: draft });
  }

  return { openQuickAdd, closeQuickAdd, editQuickDraft };
}

export const { openQuickAdd, closeQuickAdd, editQuickDraft } = bindQuickAddActions(clientStore);
