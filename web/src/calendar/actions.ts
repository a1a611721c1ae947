// Calendar actions on the client store.
import { effectiveDefaultTarget } from "../events/drafts";
import type { EventDraft } from "../model/records";
import { clientStore, type ClientStoreApi } from "../store/clientStore";
import { buildNewEventDraft } from "./draft";
import { toggledFilter } from "./projectFilter";
import { steppedCursor } from "./views";

export function bindCalendarActions(store: ClientStoreApi, clock: () => number = Date.now) {
  /** Moves the cursor one page of the shown view. */
  function stepCursor(direction: -1 | 1): void {
    store.setState((state) => ({ cursor: steppedCursor(state.settings.view, state.cursor, direction) }));
  }

  function newEventDraft(start?: number, end?: number, allDay = false): EventDraft {
    const state = store.getState();
    return buildNewEventDraft(
      {
        cursor: state.cursor,
        now: clock(),
        settings: state.settings,
        projectFilter: state.projectFilter,
        target: effectiveDefaultTarget(state.settings),
      },
      start,
      end,
      allDay,
    );
  }

  /** Opens the editor with a draft. */
  function openEditor(draft: EventDraft): void {
    store.setState({ editor: draft });
  }

  /** A click in the project list: filter by that project, or clear the filter when it was the one; show the calendar. */
  function chooseProjectFilter(projectId: string): void {
    store.setState((state) => ({ projectFilter: toggledFilter(state.projectFilter, projectId), page: "calendar" }));
  }

  function clearProjectFilter(): void {
    store.setState({ projectFilter: null });
  }

  return { stepCursor, newEventDraft, openEditor, chooseProjectFilter, clearProjectFilter };
}

export const { stepCursor, newEventDraft, openEditor, chooseProjectFilter, clearProjectFilter } = bindCalendarActions(clientStore);
