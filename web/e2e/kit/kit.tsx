// Test-only page: kit components in a real browser. A dialog holds a menu; the
// window counts the Escape presses that reach it.
import { MoreHorizontal } from "lucide-react";
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../src/styles/base.css";
import { Menu } from "../../src/ui/Menu";
import { Modal } from "../../src/ui/Modal";

declare global {
  interface Window {
    kit: { windowEscapes: number; chosen: string[] };
  }
}

window.kit = { windowEscapes: 0, chosen: [] };
window.addEventListener("keydown", (e) => {
  if (e.key === "Escape") window.kit.windowEscapes++;
});

function Kit() {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button id="reopen" onClick={() => setOpen(true)}>
        open
      </button>
      <div id="empty-menu">
        <Menu label="empty" icon={<MoreHorizontal />} items={[null, false, undefined]} />
      </div>
      {open && (
        <Modal title="Dialog" onClose={() => setOpen(false)} footer={<button id="save">save</button>}>
          <input id="first" />
          <Menu
            label="more"
            icon={<MoreHorizontal />}
            items={[false, { label: "Copy", run: () => window.kit.chosen.push("copy") }, { label: "Off", disabled: true, run: () => undefined }]}
          />
        </Modal>
      )}
    </>
  );
}

createRoot(document.getElementById("root")!).render(<Kit />);
