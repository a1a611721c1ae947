import { keyCaps, type ShortcutRow } from "./shortcuts";

/** Rows of key caps and what they do. */
export function ShortcutList({ rows }: { rows: readonly ShortcutRow[] }) {
  return (
    <dl className="shortcuts">
      {rows.map((row) => (
        <div key={row.keys} className="shortcut-row">
          <dt>
            {keyCaps(row.keys).map((cap) => (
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
