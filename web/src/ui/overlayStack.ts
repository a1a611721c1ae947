// One stack for every open overlay (dialogs, menus). Escape closes only the
// topmost one: a menu open inside a dialog closes, the dialog with its unsaved
// fields stays. The one listener sits on the window in the capture phase, so an
// Escape meant for an overlay never reaches the window's own shortcuts.

export interface OverlayStack {
  /** Puts an overlay on top; the returned function takes it off again. */
  push(close: () => void): () => void;
  size(): number;
}

export function createOverlayStack(target: Pick<EventTarget, "addEventListener" | "removeEventListener"> | null): OverlayStack {
  const entries: { close: () => void }[] = [];

  function onKey(event: Event): void {
    if ((event as KeyboardEvent).key !== "Escape" || entries.length === 0) return;
    event.stopImmediatePropagation();
    event.preventDefault();
    entries[entries.length - 1]!.close();
  }

  return {
    push(close) {
      const entry = { close };
      if (entries.length === 0) target?.addEventListener("keydown", onKey, true);
      entries.push(entry);
      return () => {
        const at = entries.indexOf(entry);
        if (at < 0) return;
        entries.splice(at, 1);
        if (entries.length === 0) target?.removeEventListener("keydown", onKey, true);
      };
    },
    size: () => entries.length,
  };
}

export const overlayStack = createOverlayStack(typeof window === "undefined" ? null : window);
