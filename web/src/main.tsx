import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/base.css";
import "./styles/fonts.css";
import { AppRoot } from "./shell/AppRoot";
import { installAdapters } from "./adapters";

installAdapters();

// The host is told the page is ready by the start-up sequence, after its first frame.
const root = createRoot(document.getElementById("root")!);
root.render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
