import type { ReactNode } from "react";

export interface MenuItem {
  label: string;
  icon?: ReactNode;
  run: () => void;
  danger?: boolean;
  disabled?: boolean;
}

/** Menu entries may be left empty by their callers (a condition that did not hold). */
export type MenuEntry = MenuItem | null | undefined | false;

export function presentItems(items: readonly MenuEntry[]): MenuItem[] {
  return items.filter((item): item is MenuItem => Boolean(item));
}
