// The pages the shell can show, with their sidebar entries. A page joins this
// table when its component exists; the sidebar offers only the pages listed.
import { Bookmark, CalendarDays, NotebookPen, type LucideIcon } from "lucide-react";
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

// Pages other than the calendar load on first use.
const NotesPage = lazy(() => import("../notes/NotesPage").then((module) => ({ default: module.NotesPage })));
const BookmarksPage = lazy(() => import("../bookmarks/BookmarksPage").then((module) => ({ default: module.BookmarksPage })));

export const pageEntries: readonly PageEntry[] = [
  { id: "calendar", label: "nav.calendar", icon: CalendarDays, component: CalendarPage },
  { id: "notes", label: "nav.notes", icon: NotebookPen, component: NotesPage },
  { id: "bookmarks", label: "nav.bookmarks", icon: Bookmark, component: BookmarksPage },
];

export function pageEntry(id: PageId): PageEntry {
  return pageEntries.find((entry) => entry.id === id) ?? pageEntries[0]!;
}
