// The palette's commands as data, in the order the palette lists them. The
// actions are bound in `commands.ts`; a command whose action the program lacks
// is not listed.
import type { UiKey } from "../i18n/strings";
import { translate } from "../i18n/translate";

export type PaletteCommandId =
  | "c-today"
  | "c-join"
  | "c-new"
  | "c-sync"
  | "c-mute"
  | "c-quick"
  | "c-focus"
  | "c-agenda-copy"
  | "c-light"
  | "c-dark"
  | "c-system"
  | "c-day"
  | "c-week"
  | "c-month"
  | "c-year"
  | "c-agenda"
  | "c-planner"
  | "c-avail"
  | "c-ts"
  | "c-notes"
  | "c-bookmarks"
  | "c-share"
  | "c-export"
  | "c-help"
  | "c-add"
  | "c-settings";

export interface CommandRow {
  id: PaletteCommandId;
  /** Texts joined by ": ". */
  label: readonly UiKey[];
  hint?: string;
}

export const commandTable: readonly CommandRow[] = [
  { id: "c-today", label: ["cmd.today"], hint: "T" },
  { id: "c-join", label: ["cmd.joinNext"], hint: "Ctrl J" },
  { id: "c-new", label: ["cmd.new"], hint: "N" },
  { id: "c-sync", label: ["cmd.sync"] },
  { id: "c-mute", label: ["cmd.mute"] },
  { id: "c-quick", label: ["quick.title"], hint: "Q" },
  { id: "c-focus", label: ["cmd.focus"] },
  { id: "c-agenda-copy", label: ["cmd.copyAgenda"] },
  { id: "c-light", label: ["set.theme", "set.themeLight"] },
  { id: "c-dark", label: ["set.theme", "set.themeDark"] },
  { id: "c-system", label: ["set.theme", "set.themeSystem"] },
  { id: "c-day", label: ["nav.calendar", "view.day"], hint: "D" },
  { id: "c-week", label: ["nav.calendar", "view.week"], hint: "W" },
  { id: "c-month", label: ["nav.calendar", "view.month"], hint: "M" },
  { id: "c-year", label: ["nav.calendar", "view.year"], hint: "Y" },
  { id: "c-agenda", label: ["nav.calendar", "view.agenda"], hint: "A" },
  { id: "c-planner", label: ["nav.planner"] },
  { id: "c-avail", label: ["cmd.copyAvail"] },
  { id: "c-ts", label: ["nav.timesheet"] },
  { id: "c-notes", label: ["nav.notes"] },
  { id: "c-bookmarks", label: ["nav.bookmarks"] },
  { id: "c-share", label: ["share.cmd"] },
  { id: "c-export", label: ["io.exportAll"] },
  { id: "c-help", label: ["help.title"], hint: "?" },
  { id: "c-add", label: ["nav.addCalendar"] },
  { id: "c-settings", label: ["nav.settings"] },
];

export interface PaletteCommand {
  id: PaletteCommandId;
  label: string;
  hint?: string;
  run: () => void;
}

/** The rows that have an action, with their labels in the current language. */
export function commandsOf(rows: readonly CommandRow[], actions: Partial<Record<PaletteCommandId, () => void>>): PaletteCommand[] {
  return rows.flatMap((row) => {
    const run = actions[row.id];
    if (!run) return [];
    const label = row.label.map((key) => translate(key)).join(": ");
    return [row.hint ? { id: row.id, label, hint: row.hint, run } : { id: row.id, label, run }];
  });
}
