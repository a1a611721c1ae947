// The editor's store actions: it opens by setting `editor` (see the calendar actions) and closes by clearing it.
import type { EventDraft } from "../model/records";
import { clientStore, type ClientStoreApi } from "../store/clientStore";

export function bindEditorActions(store: ClientStoreApi) {
  function closeEditor(): void {
    store.setState({ editor: null });
  }

  /** Closes the editor only while it still shows this draft: a slow save must not close a later one. */
  function closeEditorOf(draft: EventDraft): void {
    store.setState((state) => (state.editor === draft ? { editor: null } : state));
  }

  return { closeEditor, closeEditorOf };
}

export const { closeEditor, closeEditorOf } = bindEditorActions(clientStore);
