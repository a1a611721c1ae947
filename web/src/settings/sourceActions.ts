// Switching a source on or off, from a settings card or the sidebar.
import { remoteSeams } from "../model/adapters";
import { clientStore } from "../store/clientStore";
import { updateSource } from "../store/actions";

/** Delay between switching a source on and its synchronisation. */
export const enableSyncDelay = 50;

/** Switches a source; one switched on is synchronised, forced, shortly after. */
export function setSourceEnabled(sourceId: string, enabled: boolean): void {
  updateSource(sourceId, { enabled });
  if (!enabled) return;
  setTimeout(() => {
    const source = clientStore.getState().settings.sources.find((s) => s.id === sourceId);
    if (source?.enabled) void remoteSeams.syncSource?.(sourceId, true).catch(() => undefined);
  }, enableSyncDelay);
}
