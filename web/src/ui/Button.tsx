import type { ButtonHTMLAttributes, ReactNode } from "react";

export type ButtonVariant = "subtle" | "primary" | "ghost" | "join" | "danger";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: "md" | "sm";
  icon?: ReactNode;
  label?: ReactNode;
}

export function Button({ variant = "subtle", size = "md", icon, label, className, children, type = "button", ...rest }: ButtonProps) {
  const classes = ["btn", `btn-${variant}`, `btn-${size}`, className].filter(Boolean).join(" ");
  return (
    <button type={type} className={classes} {...rest}>
      {icon}
      {label !== undefined && label !== null && <span>{label}</span>}
      {children}
    </button>
  );
}
