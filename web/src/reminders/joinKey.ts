// Ctrl+J in the main window joins the next meeting. Ctrl+Alt+J is the
// system-wide shortcut, which the host handles itself.

export interface JoinBinding {
  matches(event: KeyboardEvent): boolean;
  run(event: KeyboardEvent): void;
}

export function joinBinding(joinNextMeeting: () => Promise<void>): JoinBinding {
  return {
    matches: (e) => e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey && e.key.toLowerCase() === "j",
    run: () => void joinNextMeeting().catch(() => undefined),
  };
}
