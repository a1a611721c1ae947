import { lazy, Suspense } from "react";
import { useClientStore } from "../store/useClientStore";

// Loaded when first opened, not at start-up.
const CommandPalette = lazy(() => import("./CommandPalette").then((module) => ({ default: module.CommandPalette })));
const HelpDialog = lazy(() => import("./HelpDialog").then((module) => ({ default: module.HelpDialog })));

export function PaletteOverlay() {
  const open = useClientStore((s) => s.searchOpen);
  return open ? (
    <Suspense fallback={null}>
      <CommandPalette />
    </Suspense>
  ) : null;
}

export function HelpOverlay() {
  const open = useClientStore((s) => s.helpOpen);
  return open ? (
    <Suspense fallback={null}>
      <HelpDialog />
    </Suspense>
  ) : null;
}
