import { useEffect, useRef } from "react";
import { overlayStack } from "./overlayStack";

/** Keeps an open overlay on the Escape stack; the latest `close` is the one called. */
export function useOverlay(close: () => void, open = true): void {
  const latest = useRef(close);
  latest.current = close;
  useEffect(() => {
    if (!open) return;
    return overlayStack.push(() => latest.current());
  }, [open]);
}

/** Stands for an overlay whose code is still loading, so that Escape closes it already. */
export function PendingOverlay({ onClose }: { onClose: () => void }): null {
  useOverlay(onClose);
  return null;
}
