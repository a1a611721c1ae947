import { describe, expect, it, vi } from "vitest";
import { createClientStore, initialClientState } from "./clientStore";

describe("initialClientState", () => {
  it("starts unloaded, on the calendar, with the cursor at local midnight of today", () => {
    const now = new Date(2024, 4, 6, 15, 42).getTime();
    const state = initialClientState(now, true);
    expect(Object.keys(state)).toHaveLength(29);
    expect(state).toMatchObject({ loaded: false, page: "calendar", settingsTab: "general", now, online: true, toasts: [] });
    expect(state.cursor).toBe(new Date(2024, 4, 6).getTime());
  });

  it("is online when the browser does not tell", () => {
    expect(initialClientState(0).online).toBe(true);
  });
});

describe("setState", () => {
  it("does nothing when the result is the current state", () => {
    const store = createClientStore(initialClientState(0, true));
    const listener = vi.fn();
    store.subscribe(listener);
    store.setState((state) => state);
    expect(listener).not.toHaveBeenCalled();
  });

  it("lays the partial over a fresh shallow copy and calls listeners in order with (new, previous)", () => {
    const store = createClientStore(initialClientState(0, true));
    const before = store.getState();
    const calls: string[] = [];
    store.subscribe((state, prev) => {
      calls.push("first");
      expect(state.page).toBe("notes");
      expect(prev).toBe(before);
    });
    store.subscribe(() => calls.push("second"));
    store.setState({ page: "notes" });
    const after = store.getState();
    expect(after).not.toBe(before);
    expect(after.settings).toBe(before.settings);
    expect(before.page).toBe("calendar");
    expect(calls).toEqual(["first", "second"]);
  });

  it("replaces the whole state with the replace flag and keeps the initial state", () => {
    const initial = initialClientState(0, true);
    const store = createClientStore(initial);
    const next = { ...initial, loaded: true };
    store.setState(next, true);
    expect(store.getState()).toBe(next);
    expect(store.getInitialState()).toBe(initial);
  });

  it("stops calling a listener once it is removed", () => {
    const store = createClientStore(initialClientState(0, true));
    const listener = vi.fn();
    const stop = store.subscribe(listener);
    stop();
    store.setState({ helpOpen: true });
    expect(listener).not.toHaveBeenCalled();
  });
});
