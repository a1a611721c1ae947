import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/base.css";
import "./styles/fonts.css";
import { AppRoot } from "./shell/AppRoot";
import { hostCommands } from "./bridge/commands";
import { installAdapters } from "./adapters";

installAdapters();

const root = createRoot(document.getElementById("root")!);
root.render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);

// The host shows the window once the first frame is drawn. A page in a window that
// is still hidden draws no frames, so there the first render has to do.
function afterFirstFrame(callback: () => void): void {
  if (document.visibilityState === "hidden") setTimeout(callback, 0);
  else requestAnimationFrame(() => callback());
}

afterFirstFrame(() => {
  hostCommands.appReady().catch(() => undefined);
});
