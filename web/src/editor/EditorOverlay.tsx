import { lazy, Suspense } from "react";
import { useClientStore } from "../store/useClientStore";
import { PendingOverlay } from "../ui/useOverlay";
import { closeEditor } from "./actions";

// The editor's code loads when a draft is first opened, not at start-up.
const EventEditor = lazy(() => import("./EventEditor").then((module) => ({ default: module.EventEditor })));

/** The editor while `editor` holds a draft; a fresh one for each event id (or "new") and start. */
export function EditorOverlay() {
  const draft = useClientStore((s) => s.editor);
  if (!draft) return null;
  return (
    <Suspense fallback={<PendingOverlay onClose={closeEditor} />}>
      <EventEditor key={`${draft.id ?? "new"}|${draft.start}`} initial={draft} />
    </Suspense>
  );
}
