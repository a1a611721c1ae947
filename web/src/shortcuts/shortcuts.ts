// The keyboard shortcuts listed in the help and on the settings page.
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
    {
      keys: "D  W  M  Y  A",
      description: [translate("view.day"), translate("view.week"), translate("view.month"), translate("view.year"), translate("view.agenda")].join(", "),
    },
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

/** The key caps of a row. */
export function keyCaps(keys: string): string[] {
  return keys.split("  ");
}
