import { X } from "lucide-react";
import { useEffect, useRef, type ReactNode } from "react";
import { translate } from "../i18n/translate";
import { IconButton } from "./IconButton";
import { useDialogFocus } from "./useDialogFocus";
import { useOverlay } from "./useOverlay";

export interface ModalProps {
  title: ReactNode;
  onClose: () => void;
  footer?: ReactNode;
  width?: number;
  className?: string;
  children?: ReactNode;
}

const focusable = "input, select, textarea, button";

export function Modal({ title, onClose, footer, width = 520, className, children }: ModalProps) {
  const frame = useRef<HTMLDivElement>(null);
  useOverlay(onClose);
  useDialogFocus(frame);

  useEffect(() => {
    const el = frame.current;
    if (!el || el.contains(document.activeElement)) return;
    const first = Array.from(el.querySelectorAll<HTMLElement>(focusable)).find(
      (candidate) => !candidate.classList.contains("modal-close") && !candidate.hasAttribute("disabled"),
    );
    first?.focus();
  }, []);

  return (
    <div
      className="modal-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={frame}
        className={["modal", className].filter(Boolean).join(" ")}
        role="dialog"
        aria-modal="true"
        style={{ width }}
      >
        <div className="modal-head">
          <h3>{title}</h3>
          <IconButton label={translate("g.close")} className="modal-close" onClick={onClose}>
            <X size={16} />
          </IconButton>
        </div>
        <div className="modal-body">{children}</div>
        {footer !== undefined && footer !== null && <div className="modal-foot">{footer}</div>}
      </div>
    </div>
  );
}
