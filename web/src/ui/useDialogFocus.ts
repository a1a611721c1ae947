// Keyboard focus of open dialogs: Tab and Shift+Tab cycle inside the topmost one,
// and when it closes the focus goes back to the control that had it before.
import { useEffect, useState, type RefObject } from "react";

const candidates = 'a[href], button, input, select, textarea, [tabindex]:not([tabindex="-1"])';

/** The elements of a frame that Tab stops at, in document order. */
export function tabStops(frame: HTMLElement): HTMLElement[] {
  return Array.from(frame.querySelectorAll<HTMLElement>(candidates)).filter(
    (el) => el.tabIndex >= 0 && !el.matches(":disabled") && !(el instanceof HTMLInputElement && el.type === "hidden") && el.getClientRects().length > 0,
  );
}

// Open dialog frames, topmost last, and what each gives the focus back to.
const frames: HTMLElement[] = [];
const openers = new WeakMap<Element, HTMLElement | null>();

function onKey(event: KeyboardEvent): void {
  if (event.key !== "Tab" || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
  const frame = frames[frames.length - 1];
  if (!frame) return;
  const stops = tabStops(frame);
  const active = document.activeElement;
  const inside = active instanceof Node && frame.contains(active);
  const first = stops[0];
  const last = stops[stops.length - 1];
  if (!first || !last) {
    event.preventDefault();
    return;
  }
  // Only the edges need help: inside the dialog the browser's own order holds.
  if (event.shiftKey ? !inside || active === first : !inside || active === last) {
    event.preventDefault();
    (event.shiftKey ? last : first).focus();
  }
}

function focused(): HTMLElement | null {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

/** Keeps Tab inside the dialog `frame` while it is open and gives the focus back when it closes. */
export function useDialogFocus(frame: RefObject<HTMLElement | null>): void {
  // Read while drawing, before the dialog's own field takes the focus. A dialog opened from another
  // dialog that closes at the same time (quick add handing over to the editor) falls back to that
  // dialog's opener.
  const [opener] = useState(() => {
    const active = focused();
    const host = active?.closest('[role="dialog"]');
    return { active, fallback: host ? (openers.get(host) ?? null) : null };
  });

  useEffect(() => {
    const el = frame.current;
    if (!el) return;
    if (frames.length === 0) window.addEventListener("keydown", onKey, true);
    frames.push(el);
    openers.set(el, opener.active?.closest('[role="dialog"]') ? opener.fallback : opener.active);
    return () => {
      frames.splice(frames.indexOf(el), 1);
      if (frames.length === 0) window.removeEventListener("keydown", onKey, true);
      // Give the focus back only when it was in the dialog: not when the user has put it elsewhere.
      const now = focused();
      if (now && !el.contains(now)) return;
      const target = [opener.active, opener.fallback].find((candidate) => candidate?.isConnected);
      target?.focus({ preventScroll: true });
    };
  }, []);
}
