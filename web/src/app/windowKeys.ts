// The main window's keyboard handler: one table of bindings, each a test of the
// key event and what it runs. Features add their rows to the table.

export interface KeyBinding {
  matches(event: KeyboardEvent): boolean;
  run(event: KeyboardEvent): void;
}

/** Ctrl+R and F5 synchronise instead of reloading the page. */
export function syncBindings(syncAll: (forced: boolean) => Promise<void>): KeyBinding[] {
  const run = () => void syncAll(true).catch(() => undefined);
  return [
    { matches: (e) => e.ctrlKey && !e.altKey && !e.metaKey && e.key.toLowerCase() === "r", run },
    { matches: (e) => e.key === "F5" && !e.altKey, run },
  ];
}

/** A handler that runs the first matching binding and keeps the browser's own action from happening. */
export function windowKeyHandler(bindings: readonly KeyBinding[]): (event: KeyboardEvent) => void {
  return (event) => {
    if (event.defaultPrevented || event.isComposing) return;
    const binding = bindings.find((candidate) => candidate.matches(event));
    if (!binding) return;
    event.preventDefault();
    binding.run(event);
  };
}
