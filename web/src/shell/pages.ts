// The pages the shell can show, with their sidebar entries. A page joins this
// table when its component exists; the sidebar offers only the pages listed.
import { Bookmark, Briefcase, CalendarClock, CalendarDays, Globe, Settings as Gear, NotebookPen, type LucideIcon } from "lucide-react";
import type { ComponentType } from "react";
import { CalendarPage } from "../calendar/CalendarPage";
import type { UiKey } from "../i18n/strings";
import type { PageId } from "../store/clientStore";
import { lazyPage } from "./lazyPage";

const PlannerPage = lazyPage(() => import("../planner/PlannerPage").then((m) => m.PlannerPage));
const AvailabilityPage = lazyPage(() => import("../availability/AvailabilityPage").then((m) => m.AvailabilityPage));
const TimesheetPage = lazyPage(() => import("../timesheet/TimesheetPage").then((m) => m.TimesheetPage));
const NotesPage = lazyPage(() => import("../notes/NotesPage").then((m) => m.NotesPage));
const BookmarksPage = lazyPage(() => import("../bookmarks/BookmarksPage").then((m) => m.BookmarksPage));
const SettingsPage = lazyPage(() => import("../settings/SettingsPage").then((m) => m.SettingsPage));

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
  { id: "timesheet", label: "nav.timesheet", icon: Briefcase, component: TimesheetPage, clocks: true },
  { id: "notes", label: "nav.notes", icon: NotebookPen, component: NotesPage },
  { id: "bookmarks", label: "nav.bookmarks", icon: Bookmark, component: BookmarksPage },
  { id: "settings", label: "nav.settings", icon: Gear, component: SettingsPage, foot: true },
];

export function pageEntry(id: PageId): PageEntry {
  return pageEntries.find((entry) => entry.id === id) ?? pageEntries[0]!;
}
