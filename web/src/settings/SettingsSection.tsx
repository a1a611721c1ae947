import type { ReactNode } from "react";

/** One section of a settings tab: a heading, an optional hint and its controls. */
export function SettingsSection({ title, hint, children, className }: { title: ReactNode; hint?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={className ? `set-section ${className}` : "set-section"}>
      <h2>{title}</h2>
      {hint !== undefined && <p className="muted set-hint">{hint}</p>}
      {children}
    </section>
  );
}
