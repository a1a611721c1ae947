import { describe, expect, it } from "vitest";
import { addDays, dateKey } from "../i18n/dates";
import { createClientStore, initialClientState } from "../store/clientStore";
import { defaultSettings } from "../store/settings";
import { bindCalendarActions } from "./actions";
import { at, monday } from "./events.fixture";

function setup(view: (typeof defaultSettings)["view"]) {
  const store = createClientStore({ ...initialClientState(at(10), true), cursor: addDays(monday, 2), settings: { ...defaultSettings, view } });
  return { store, actions: bindCalendarActions(store, () => at(10, 10)) };
}

describe("stepCursor", () => {
  it.each([
    ["day", "2024-05-09"],
    ["workweek", "2024-05-15"],
    ["month", "2024-06-08"],
    ["year", "2025-05-08"],
    ["agenda", "2024-05-22"],
  ] as const)("pages the %s view forward to %s", (view, expected) => {
    const { store, actions } = setup(view);
    actions.stepCursor(1);
    expect(dateKey(store.getState().cursor)).toBe(expected);
    expect(store.getState().settings.view).toBe(view);
  });
});

describe("newEventDraft", () => {
  it("aims at the local calendar when the default target no longer exists, and carries the filter", () => {
    const { store, actions } = setup("week");
    store.setState({ projectFilter: "p1", settings: { ...store.getState().settings, defaultTarget: "g-gone/primary" } });
    const draft = actions.newEventDraft();
    expect(draft).toMatchObject({ target: "local", projectId: "p1", start: at(9, 0, 2) });
    actions.openEditor(draft);
    expect(store.getState().editor).toBe(draft);
  });
});
