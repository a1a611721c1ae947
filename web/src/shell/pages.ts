// The pages the shell can show, with their sidebar entries. A page joins this
// table when its component exists; the sidebar offers only the pages listed.
import { CalendarDays, type LucideIcon } from "lucide-react";
import { lazy, type ComponentType } from "react";
import { CalendarPage } from "../calendar/CalendarPage";
import type { UiKey } from "../i18n/strings";
import type { PageId } from "../store/clientStore";

export interface PageEntry {
  id: PageId;
  label: UiKey;
  icon: LucideIcon;
  component: ComponentType;
  /** Drawn in the sidebar's foot instead of with the others. */
  foot?: boolean;
}

/**
 * A page whose code loads when it is first shown, for every page but the one shown at start:
 * `component: lazyPage(() => import("../notes/NotesPage").then((m) => m.NotesPage))`.
 */
export function lazyPage(load: () => Promise<ComponentType>): ComponentType {
  return lazy(() => load().then((component) => ({ default: component })));
}

export const pageEntries: readonly PageEntry[] = [{ id: "calendar", label: "nav.calendar", icon: CalendarDays, component: CalendarPage }];

export function pageEntry(id: PageId): PageEntry {
  return pageEntries.find((entry) => entry.id === id) ?? pageEntries[0]!;
}
