import { useClientStore } from "../store/useClientStore";
import { EventEditor } from "./EventEditor";

/** The editor while `editor` holds a draft; a fresh one for each event id (or "new") and start. */
export function EditorOverlay() {
  const draft = useClientStore((s) => s.editor);
  if (!draft) return null;
  return <EventEditor key={`${draft.id ?? "new"}|${draft.start}`} initial={draft} />;
}
