import { lazy, Suspense } from "react";
import { useClientStore } from "../store/useClientStore";
import { PendingOverlay } from "../ui/useOverlay";
import { closeQuickAdd } from "./actions";

// The dialog's code, the parser with it, loads when quick add is first opened.
const QuickAddDialog = lazy(() => import("./QuickAddDialog").then((module) => ({ default: module.QuickAddDialog })));

/** The dialog while `quickOpen` is set. */
export function QuickAdd() {
  const open = useClientStore((s) => s.quickOpen);
  return open ? (
    <Suspense fallback={<PendingOverlay onClose={closeQuickAdd} />}>
      <QuickAddDialog />
    </Suspense>
  ) : null;
}
