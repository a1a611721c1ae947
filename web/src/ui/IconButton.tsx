import type { ButtonHTMLAttributes } from "react";

export interface IconButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  /** Accessible name and tooltip. */
  label: string;
  active?: boolean;
}

export function IconButton({ label, active, className, children, type = "button", ...rest }: IconButtonProps) {
  const classes = ["icon-btn", active && "is-active", className].filter(Boolean).join(" ");
  return (
    <button type={type} className={classes} aria-label={label} title={label} {...rest}>
      {children}
    </button>
  );
}
