import { useEffect, useRef, useState, type ReactNode } from "react";
import { IconButton } from "./IconButton";
import { presentItems, type MenuEntry } from "./menuItems";
import { useOverlay } from "./useOverlay";

export interface MenuProps {
  label: string;
  icon: ReactNode;
  items: readonly MenuEntry[];
  /** Opens above the trigger instead of below it. */
  up?: boolean;
}

export function Menu({ label, icon, items, up }: MenuProps) {
  const [open, setOpen] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const shown = presentItems(items);
  useOverlay(() => setOpen(false), open);

  useEffect(() => {
    if (!open) return;
    panel.current?.querySelector<HTMLButtonElement>(".menu-item:not(:disabled)")?.focus();
    function outside(event: MouseEvent): void {
      if (!wrap.current?.contains(event.target as Node)) setOpen(false);
    }
    window.addEventListener("mousedown", outside, true);
    return () => window.removeEventListener("mousedown", outside, true);
  }, [open]);

  if (shown.length === 0) return null;
  return (
    <div className="menu-wrap" ref={wrap}>
      <IconButton label={label} active={open} aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        {icon}
      </IconButton>
      {open && (
        <div className={up ? "menu up" : "menu"} role="menu" ref={panel}>
          {shown.map((item, index) => (
            <button
              key={index}
              type="button"
              role="menuitem"
              className={item.danger ? "menu-item danger" : "menu-item"}
              disabled={item.disabled}
              onClick={() => {
                setOpen(false);
                item.run();
              }}
            >
              {item.icon}
              <span>{item.label}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
