// Deleting a note with undo, and exporting the listed notes.
import { hostCommands } from "../bridge/commands";
import { dateKey } from "../i18n/dates";
import { translate } from "../i18n/translate";
import type { Project } from "../model/records";
import { bindActions, pushToast, saveNote, type ClientActions } from "../store/actions";
import { clientStore, type ClientStoreApi } from "../store/clientStore";
import { notesMarkdown, type ListedNote } from "./notes";

export interface NoteDeps {
  actions: Pick<ClientActions, "pushToast" | "saveNote">;
  exportFile: (fileName: string, content: string) => Promise<string>;
  revealPath: (path: string) => Promise<void>;
  now: () => number;
}

function message(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

export function bindNoteActions(store: ClientStoreApi, deps: NoteDeps) {
  /**
   * Deletes text and record at once. Undo writes them back, with a fresh `updated`,
   * unless a note for that event has been written since: that newer note stays.
   */
  function deleteNote(eventId: string): void {
    const { notes, noteMeta } = store.getState();
    const text = notes[eventId];
    if (text === undefined) return;
    const record = noteMeta[eventId];
    deps.actions.saveNote(eventId, "");
    deps.actions.pushToast(translate("notes.deleted"), "info", {
      label: translate("g.undo"),
      run: () => {
        if (store.getState().notes[eventId] !== undefined) return;
        deps.actions.saveNote(eventId, text, record && record.updated !== 0 ? record : undefined);
      },
    });
  }

  async function exportNotes(list: readonly ListedNote[], projects: readonly Project[]): Promise<void> {
    try {
      const path = await deps.exportFile(`orvalis-notas-${dateKey(deps.now())}.md`, notesMarkdown(list, projects));
      deps.actions.pushToast(translate("ts.exported", { p: path }), "info", {
        label: translate("set.openFolder"),
        run: () => void deps.revealPath(path).catch((failure) => deps.actions.pushToast(message(failure), "error")),
      });
    } catch (failure) {
      deps.actions.pushToast(message(failure), "error");
    }
  }

  return { deleteNote, exportNotes };
}

export function noteActionsFor(store: ClientStoreApi, deps: Partial<NoteDeps> = {}) {
  return bindNoteActions(store, {
    actions: deps.actions ?? (store === clientStore ? { pushToast, saveNote } : bindActions(store)),
    exportFile: deps.exportFile ?? hostCommands.exportFile,
    revealPath: deps.revealPath ?? hostCommands.revealPath,
    now: deps.now ?? Date.now,
  });
}

export const { deleteNote, exportNotes } = noteActionsFor(clientStore);
