// The pages the shell can show, with their sidebar entries. A page joins this
// table when its component exists; the sidebar offers only the pages listed.
import { CalendarClock, CalendarDays, Globe, type LucideIcon } from "lucide-react";
import type { ComponentType } from "react";
import { AvailabilityPage } from "../availability/AvailabilityPage";
import { CalendarPage } from "../calendar/CalendarPage";
import type { UiKey } from "../i18n/strings";
import { PlannerPage } from "../planner/PlannerPage";
import type { PageId } from "../store/clientStore";

export interface PageEntry {
  id: PageId;
  label: UiKey;
  icon: LucideIcon;
  component: ComponentType;
  /** Drawn in the sidebar's foot instead of with the others. */
  foot?: boolean;
  /** The world clocks run above it. */
  clocks?: boolean;
}

export const pageEntries: readonly PageEntry[] = [
  { id: "calendar", label: "nav.calendar", icon: CalendarDays, component: CalendarPage, clocks: true },
  { id: "planner", label: "nav.planner", icon: Globe, component: PlannerPage },
  { id: "availability", label: "nav.availability", icon: CalendarClock, component: AvailabilityPage, clocks: true },
];

export function pageEntry(id: PageId): PageEntry {
  return pageEntries.find((entry) => entry.id === id) ?? pageEntries[0]!;
}
