// What the bookmarks page shows: its sections and the groups kept collapsed.
import type { Project } from "../model/records";
import type { Bookmark } from "../store/records";
import { effectiveProject, filterBookmarks, generalSection, sortBookmarks } from "./bookmarks";

export const collapsedStorageKey = "orvalis:bm-collapsed";

export interface BookmarkSectionData {
  /** Null for General. */
  project: Project | null;
  bookmarks: Bookmark[];
}

/** One section per project that is not archived, then General, each with its bookmarks that pass the search. */
export function bookmarkSections(
  bookmarks: readonly Bookmark[],
  projects: readonly Project[],
  search: string,
  category: string | null,
  chosen: string | null,
): BookmarkSectionData[] {
  const passing = filterBookmarks(bookmarks, search, category);
  const of = (id: string | null) => sortBookmarks(passing.filter((bookmark) => (effectiveProject(bookmark, projects)?.id ?? null) === id));
  const all: BookmarkSectionData[] = [
    ...projects.filter((project) => !project.archived).map((project) => ({ project, bookmarks: of(project.id) })),
    { project: null, bookmarks: of(null) },
  ];
  if (chosen === generalSection) return all.filter((section) => section.project === null);
  if (chosen !== null) return all.filter((section) => section.project?.id === chosen);
  const narrowed = search.trim() !== "" || category !== null;
  return narrowed ? all.filter((section) => section.bookmarks.length > 0) : all;
}

/** The key a collapsed group is remembered by. */
export function collapseKey(projectId: string | null, group: string): string {
  return `${projectId ?? generalSection}|${group.toLowerCase()}`;
}

export function readCollapsed(storage: Pick<Storage, "getItem"> | undefined): string[] {
  try {
    const value: unknown = JSON.parse(storage?.getItem(collapsedStorageKey) ?? "[]");
    return Array.isArray(value) ? value.filter((key): key is string => typeof key === "string") : [];
  } catch {
    return [];
  }
}

export function writeCollapsed(storage: Pick<Storage, "setItem"> | undefined, keys: readonly string[]): void {
  try {
    storage?.setItem(collapsedStorageKey, JSON.stringify(keys));
  } catch {
    // A full or refused storage only forgets the collapsed groups.
  }
}
