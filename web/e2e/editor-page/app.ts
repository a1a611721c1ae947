// Test-only page: the real main page, with its store reachable and a way to
// open the editor on a stored event, as the event details do.
import { openEditor } from "../../src/calendar/actions";
import { eventActions } from "../../src/events/eventActions";
import { visibleEvents } from "../../src/model/events";
import { clientStore } from "../../src/store/clientStore";
import "../../src/main";

declare global {
  interface Window {
    editorApp: unknown;
  }
}

window.editorApp = {
  state: () => clientStore.getState(),
  edit(id: string, mode: "edit" | "duplicate" = "edit") {
    const event = visibleEvents(clientStore.getState()).find((candidate) => candidate.id === id);
    if (!event) throw new Error(`no event ${id}`);
    openEditor(eventActions.draftFromEvent(event, mode));
  },
};
