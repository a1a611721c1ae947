// Test-only page: the real main page with its store reachable, and the sharing
// settings section mounted beside it.
import { createRoot } from "react-dom/client";
import { SharingSection } from "../../src/sharing/SharingSection";
import { clientStore, type ClientStore } from "../../src/store/clientStore";
import "../../src/main";

declare global {
  interface Window {
    sharingApp: unknown;
  }
}

window.sharingApp = {
  state: () => clientStore.getState(),
  setState: (patch: Partial<ClientStore>) => clientStore.setState(patch),
};

createRoot(document.getElementById("section")!).render(<SharingSection />);
