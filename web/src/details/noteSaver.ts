// The notes editor's saving: a pending save of one event's text runs 500 ms
// after the last change, or at once when the panel closes, switches events or
// the store flushes. React-free; the timer functions are injected for tests.
import type { NoteMeta } from "../store/records";

export const noteSaveDelay = 500;

export interface PendingNote {
  eventId: string;
  text: string;
  meta: Omit<NoteMeta, "updated">;
}

export interface NoteSaverDeps {
  /** The stored note of an event ("" when none). */
  stored: (eventId: string) => string;
  save: (eventId: string, text: string, meta: Omit<NoteMeta, "updated">) => void;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

export function createNoteSaver(deps: NoteSaverDeps) {
  const setTimer = deps.setTimer ?? ((run, ms) => setTimeout(run, ms));
  const clearTimer = deps.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  let pending: PendingNote | null = null;
  let timer: unknown = null;

  function flush(): void {
    if (timer !== null) clearTimer(timer);
    timer = null;
    const taken = pending;
    pending = null;
    if (!taken) return;
    if (deps.stored(taken.eventId) !== taken.text) deps.save(taken.eventId, taken.text, taken.meta);
  }

  /** A change of the text: the save waits for a pause in typing. */
  function change(note: PendingNote): void {
    // Another event's pending text is saved under its own event first.
    if (pending && pending.eventId !== note.eventId) flush();
    pending = note;
    if (timer !== null) clearTimer(timer);
    timer = setTimer(flush, noteSaveDelay);
  }

  return { change, flush, pending: () => pending };
}

export type NoteSaver = ReturnType<typeof createNoteSaver>;
