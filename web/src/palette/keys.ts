// The main page's window shortcuts: which key does what, as a pure function.
import type { PageId } from "../store/clientStore";
import type { ViewId } from "../store/settings";

export type ShortcutAction =
  | { kind: "sync" }
  | { kind: "none" }
  | { kind: "palette" }
  | { kind: "join" }
  | { kind: "today" }
  | { kind: "view"; view: ViewId }
  | { kind: "new" }
  | { kind: "quick" }
  | { kind: "help" }
  | { kind: "step"; direction: -1 | 1 }
  | { kind: "deselect" };

export interface KeyInput {
  key: string;
  ctrl: boolean;
  alt: boolean;
  meta: boolean;
}

export interface KeyContext {
  editable: boolean;
  /** A control of the page has already handled the key (its default prevented). */
  handled: boolean;
  overlayOpen: boolean;
  page: PageId;
}

export interface KeyOutcome {
  action: ShortcutAction;
  /** The browser's own handling is prevented. */
  prevent: boolean;
}

const viewKeys: Readonly<Record<string, ViewId>> = { d: "day", w: "week", m: "month", y: "year", a: "agenda" };

/** What a key press does on the main page, or null when it is left to the page. */
export function shortcutFor(input: KeyInput, context: KeyContext): KeyOutcome | null {
  const key = input.key.toLowerCase();
  // These work everywhere, also in dialogs and while typing.
  const ctrl = input.ctrl && !input.alt && !input.meta;
  if (ctrl && (key === "r" || key === "p")) return { action: key === "r" ? { kind: "sync" } : { kind: "none" }, prevent: true };
  if (key === "f5" && !input.alt) return { action: { kind: "sync" }, prevent: true };
  if (ctrl && (key === "k" || key === "f")) return { action: { kind: "palette" }, prevent: true };
  if (ctrl && key === "j") return { action: { kind: "join" }, prevent: true };

  if (context.overlayOpen || context.editable || context.handled || input.ctrl || input.alt || input.meta) return null;
  const view = viewKeys[key];
  if (view) return { action: { kind: "view", view }, prevent: false };
  switch (key) {
    case "/":
      return { action: { kind: "palette" }, prevent: true };
    case "q":
      return { action: { kind: "quick" }, prevent: true };
    case "t":
      return { action: { kind: "today" }, prevent: false };
    case "n":
      // The editor focuses its title at once; the letter would land there.
      return { action: { kind: "new" }, prevent: true };
    case "?":
      return { action: { kind: "help" }, prevent: false };
    case "arrowleft":
    case "arrowright":
      return context.page === "calendar" ? { action: { kind: "step", direction: key === "arrowleft" ? -1 : 1 }, prevent: false } : null;
    case "escape":
      return { action: { kind: "deselect" }, prevent: false };
    default:
      return null;
  }
}

/** Inside an input, a text area, a select or an editable element. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (typeof Element === "undefined" || !(target instanceof Element)) return false;
  return target.closest('input, textarea, select, [contenteditable="true"], [contenteditable=""]') !== null;
}
