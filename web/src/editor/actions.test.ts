import { describe, expect, it } from "vitest";
import { buildNewEventDraft } from "../calendar/draft";
import { createClientStore, initialClientState } from "../store/clientStore";
import { defaultSettings } from "../store/settings";
import { bindEditorActions } from "./actions";

const draftAt = (start: number) =>
  buildNewEventDraft({ cursor: 0, now: 0, settings: defaultSettings, projectFilter: null, target: "local" }, start);

describe("closeEditorOf", () => {
  it("closes the editor that shows the draft, and leaves a draft opened since then", () => {
    const store = createClientStore({ ...initialClientState(0, true) });
    const { closeEditorOf } = bindEditorActions(store);
    const first = draftAt(1000);
    const later = draftAt(2000);
    store.setState({ editor: later });
    closeEditorOf(first);
    expect(store.getState().editor).toBe(later);
    closeEditorOf(later);
    expect(store.getState().editor).toBeNull();
  });
});
