import { useEffect } from "react";
import { clientStore } from "../store/clientStore";
import { anyOverlayOpen, openQuickAdd } from "./actions";

function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}

/** "q" opens quick add, unless an overlay is open, text is being typed or a modifier is held. */
export function useQuickAddKey(): void {
  useEffect(() => {
    function onKey(event: KeyboardEvent): void {
      if (event.key.toLowerCase() !== "q" || event.ctrlKey || event.altKey || event.metaKey) return;
      if (event.defaultPrevented || isEditableTarget(event.target) || anyOverlayOpen(clientStore.getState())) return;
      // The key would otherwise be typed into the field the dialog focuses.
      event.preventDefault();
      openQuickAdd();
    }
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
