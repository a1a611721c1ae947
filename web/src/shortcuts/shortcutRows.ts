// The keyboard-shortcut lists of the help dialog and the settings page.
import { translate } from "../i18n/translate";

export interface ShortcutRow {
  /** Key caps separated by two blanks. */
  keys: string;
  description: string;
}

export function shortcutRows(): ShortcutRow[] {
  return [
    { keys: "Ctrl K  /", description: translate("title.search") },
    { keys: "Q", description: translate("quick.title") },
    { keys: "N", description: translate("cmd.new") },
    { keys: "Ctrl J", description: translate("cmd.joinNext") },
    { keys: "T", description: translate("cmd.today") },
    { keys: "D  W  M  Y  A", description: (["view.day", "view.week", "view.month", "view.year", "view.agenda"] as const).map((key) => translate(key)).join(", ") },
    { keys: "←  →", description: `${translate("view.prev")} / ${translate("view.next")}` },
    { keys: "Ctrl R  F5", description: translate("cmd.sync") },
    { keys: "?", description: translate("help.title") },
    { keys: "Esc", description: translate("g.close") },
  ];
}

export function globalShortcutRows(): ShortcutRow[] {
  return [
    { keys: "Ctrl Alt M", description: translate("help.globalShow") },
    { keys: "Ctrl Alt J", description: translate("cmd.joinNext") },
  ];
}
