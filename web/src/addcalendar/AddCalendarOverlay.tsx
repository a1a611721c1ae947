import { lazy, Suspense } from "react";
import { useClientStore } from "../store/useClientStore";

// Loaded on first use: the dialog is not part of the first view.
const Dialog = lazy(() => import("./dialogEntry"));

export function AddCalendarOverlay() {
  const open = useClientStore((s) => s.addOpen);
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <Dialog />
    </Suspense>
  );
}
