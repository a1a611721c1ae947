import type { ShortcutRow } from "./shortcutRows";

/** Key caps beside their description, two columns. */
export function ShortcutList({ rows }: { rows: readonly ShortcutRow[] }) {
  return (
    <dl className="shortcuts">
      {rows.map((row) => (
        <div key={row.keys} className="shortcut-row">
          <dt>
            {row.keys.split("  ").map((cap) => (
              <kbd key={cap} className="kbd">
                {cap}
              </kbd>
            ))}
          </dt>
          <dd>{row.description}</dd>
        </div>
      ))}
    </dl>
  );
}
