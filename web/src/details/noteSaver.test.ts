import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createClientStore, initialClientState } from "../store/clientStore";
import { bindActions } from "../store/actions";
import { createNoteSaver, noteSaveDelay, type PendingNote } from "./noteSaver";

const meta = (title: string): PendingNote["meta"] => ({ title, start: 0, end: 1, allDay: false, sourceId: "local", projectId: null, attendees: [] });

function setup(notes: Record<string, string> = {}) {
  const store = createClientStore({ ...initialClientState(0, true), notes });
  const { saveNote } = bindActions(store);
  const save = vi.fn(saveNote);
  const saver = createNoteSaver({ stored: (id) => store.getState().notes[id] ?? "", save });
  return { store, save, saver };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("createNoteSaver", () => {
  it("saves 500 ms after the last change", () => {
    const { store, save, saver } = setup();
    saver.change({ eventId: "a", text: "pon", meta: meta("A") });
    vi.advanceTimersByTime(400);
    saver.change({ eventId: "a", text: "pontos", meta: meta("A") });
    vi.advanceTimersByTime(noteSaveDelay - 1);
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(save).toHaveBeenCalledTimes(1);
    expect(store.getState().notes).toEqual({ a: "pontos" });
    expect(store.getState().noteMeta.a?.title).toBe("A");
  });

  it("saves under the first event when another event's text comes within 500 ms", () => {
    const { store, saver } = setup();
    saver.change({ eventId: "a", text: "de A", meta: meta("A") });
    vi.advanceTimersByTime(100);
    saver.change({ eventId: "b", text: "de B", meta: meta("B") });
    expect(store.getState().notes).toEqual({ a: "de A" });
    vi.advanceTimersByTime(noteSaveDelay);
    expect(store.getState().notes).toEqual({ a: "de A", b: "de B" });
    expect(store.getState().noteMeta.b?.title).toBe("B");
  });

  it("saves at once on a flush and leaves nothing pending", () => {
    const { store, save, saver } = setup();
    saver.change({ eventId: "a", text: "x", meta: meta("A") });
    saver.flush();
    expect(store.getState().notes).toEqual({ a: "x" });
    expect(saver.pending()).toBeNull();
    vi.advanceTimersByTime(noteSaveDelay);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it("does not save a text equal to the stored one", () => {
    const { save, saver } = setup({ a: "igual" });
    saver.change({ eventId: "a", text: "igual", meta: meta("A") });
    saver.flush();
    expect(save).not.toHaveBeenCalled();
  });

  it("deletes the note and its meta when the text becomes blank", () => {
    const { store, saver } = setup();
    saver.change({ eventId: "a", text: "algo", meta: meta("A") });
    saver.flush();
    expect(store.getState().noteMeta.a).toBeDefined();
    saver.change({ eventId: "a", text: "  \n", meta: meta("A") });
    saver.flush();
    expect(store.getState().notes).toEqual({});
    expect(store.getState().noteMeta).toEqual({});
  });
});
