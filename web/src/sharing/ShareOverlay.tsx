import { lazy, Suspense } from "react";
import type { ShareDraft } from "../store/records";
import { useClientStore } from "../store/useClientStore";

// The dialog's code loads when a share is first asked for, not at start-up.
const ShareDialog = lazy(() => import("./ShareDialog").then((module) => ({ default: module.ShareDialog })));

// A fresh dialog, with fresh state, for every draft put in the store.
const draftKeys = new WeakMap<ShareDraft, number>();
let lastKey = 0;
function keyOf(draft: ShareDraft): number {
  let key = draftKeys.get(draft);
  if (key === undefined) draftKeys.set(draft, (key = ++lastKey));
  return key;
}

/** The share dialog while `shareDraft` is set. */
export function ShareOverlay() {
  const draft = useClientStore((s) => s.shareDraft);
  if (!draft) return null;
  return (
    <Suspense fallback={null}>
      <ShareDialog key={keyOf(draft)} draft={draft} />
    </Suspense>
  );
}
