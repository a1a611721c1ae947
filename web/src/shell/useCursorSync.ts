import { useEffect, useRef } from "react";
import { needsWindowSync, syncAll } from "../sync/syncEngine";
import { useClientStore } from "../store/useClientStore";

/** After loading, a cursor that leaves the synchronised period starts a synchronisation. */
export function useCursorSync(): void {
  const loaded = useClientStore((s) => s.loaded);
  const cursor = useClientStore((s) => s.cursor);
  const seen = useRef<number | null>(null);
  useEffect(() => {
    if (!loaded) return;
    const previous = seen.current;
    seen.current = cursor;
    if (previous === null || previous === cursor) return;
    if (needsWindowSync()) syncAll().catch(() => undefined);
  }, [loaded, cursor]);
}
