// What changes the bookmarks in the store, opens them and exports them.
import { hostCommands } from "../bridge/commands";
import { openLink } from "../bridge/links";
import { dateKey } from "../i18n/dates";
import { translate } from "../i18n/translate";
import { randomId } from "../model/text";
import { bindActions, pushToast as storePushToast, type ClientActions } from "../store/actions";
import { clientStore, type ClientStoreApi } from "../store/clientStore";
import type { Bookmark } from "../store/records";
import { bookmarksHtml, canonicalGroup, effectiveProject, groupKey, normaliseBookmarkUrl, titleFromUrl } from "./bookmarks";

export interface BookmarkDeps {
  pushToast: ClientActions["pushToast"];
  openLink: (url: string) => Promise<void>;
  exportFile: (fileName: string, content: string) => Promise<string>;
  revealPath: (path: string) => Promise<void>;
  wait: (ms: number) => Promise<void>;
  now: () => number;
}

/** Pause after each link when several open at once, so the system keeps up. */
export const openAllGap = 250;

function message(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

export type BookmarkFields = Partial<Pick<Bookmark, "title" | "url" | "note" | "group" | "projectId" | "pinned">>;

export function bindBookmarkActions(store: ClientStoreApi, deps: BookmarkDeps) {
  const setBookmarks = (change: (list: Bookmark[]) => Bookmark[]) => store.setState((state) => ({ bookmarks: change(state.bookmarks) }));

  /** Adds a bookmark; the invalid and duplicate links are refused with their notice. */
  function addBookmark(title: string, link: string, projectId: string | null, note?: string, group?: string): Bookmark | null {
    const url = normaliseBookmarkUrl(link);
    if (url === null) {
      deps.pushToast(translate("bm.invalid"), "error");
      return null;
    }
    const list = store.getState().bookmarks;
    if (list.some((bookmark) => bookmark.url === url && bookmark.projectId === projectId)) {
      deps.pushToast(translate("bm.exists"), "error");
      return null;
    }
    const bookmark: Bookmark = { id: randomId("b"), projectId, title: title.trim() || titleFromUrl(url), url, created: deps.now() };
    const trimmedNote = (note ?? "").trim();
    if (trimmedNote) bookmark.note = trimmedNote;
    const canonical = canonicalGroup(group, list);
    if (canonical) bookmark.group = canonical;
    setBookmarks((current) => [...current, bookmark]);
    return bookmark;
  }

  /** Merges the fields; an invalid new link changes nothing. Answers whether it changed. */
  function updateBookmark(id: string, fields: BookmarkFields): boolean {
    const patch: BookmarkFields = { ...fields };
    if (fields.url !== undefined) {
      const url = normaliseBookmarkUrl(fields.url);
      if (url === null) {
        deps.pushToast(translate("bm.invalid"), "error");
        return false;
      }
      patch.url = url;
    }
    setBookmarks((list) =>
      list.map((bookmark) => {
        if (bookmark.id !== id) return bookmark;
        const next: Bookmark = { ...bookmark, ...patch };
        if ("group" in fields) {
          const group = canonicalGroup(fields.group, list.filter((other) => other.id !== id));
          if (group) next.group = group;
          else delete next.group;
        }
        if ("note" in fields && !next.note) delete next.note;
        return next;
      }),
    );
    return true;
  }

  /** Removes it; undo puts it back where it was, unless the id has come back meanwhile. */
  function removeBookmark(id: string): void {
    const list = store.getState().bookmarks;
    const index = list.findIndex((bookmark) => bookmark.id === id);
    if (index < 0) return;
    const removed = list[index]!;
    setBookmarks((current) => current.filter((bookmark) => bookmark.id !== id));
    deps.pushToast(translate("bm.removed", { t: removed.title }), "info", {
      label: translate("g.undo"),
      run: () =>
        setBookmarks((current) => {
          if (current.some((bookmark) => bookmark.id === id)) return current;
          const next = [...current];
          next.splice(Math.min(index, next.length), 0, removed);
          return next;
        }),
    });
  }

  /**
   * Renames a project's group, or dissolves it with an empty name. Undo gives back
   * only the group of the bookmarks changed here, so later additions and edits stay.
   */
  function renameGroup(projectId: string | null, oldName: string, newName: string): void {
    const { bookmarks: list, settings } = store.getState();
    const oldKey = groupKey(oldName);
    const inSection = (bookmark: Bookmark) => (effectiveProject(bookmark, settings.projects)?.id ?? null) === projectId;
    const isTarget = (bookmark: Bookmark) => inSection(bookmark) && !!bookmark.group && groupKey(bookmark.group) === oldKey;
    const targets = list.filter(isTarget);
    if (targets.length === 0) return;
    const name = canonicalGroup(newName, list.filter((bookmark) => !isTarget(bookmark)));
    const before = new Map(targets.map((bookmark) => [bookmark.id, bookmark.group]));
    const withGroup = (bookmark: Bookmark, group: string | undefined): Bookmark => {
      const next = { ...bookmark };
      if (group) next.group = group;
      else delete next.group;
      return next;
    };
    setBookmarks((current) => current.map((bookmark) => (before.has(bookmark.id) ? withGroup(bookmark, name) : bookmark)));
    const shownOld = targets[0]!.group!;
    const text = name ? translate("bm.groupRenamed", { a: shownOld, b: name }) : translate("bm.groupRemoved", { g: shownOld });
    deps.pushToast(text, "info", {
      label: translate("g.undo"),
      run: () =>
        setBookmarks((current) => current.map((bookmark) => (before.has(bookmark.id) ? withGroup(bookmark, before.get(bookmark.id)) : bookmark))),
    });
  }

  function ungroupBookmarks(projectId: string | null, name: string): void {
    renameGroup(projectId, name, "");
  }

  /** Counts the opening, then opens the link; a refusal shows as an error notice. */
  async function openBookmark(bookmark: Bookmark): Promise<void> {
    const at = deps.now();
    setBookmarks((list) =>
      list.map((entry) => (entry.id === bookmark.id ? { ...entry, lastOpened: at, opens: (entry.opens ?? 0) + 1 } : entry)),
    );
    try {
      await deps.openLink(bookmark.url);
    } catch (failure) {
      deps.pushToast(message(failure), "error");
    }
  }

  async function openBookmarks(list: readonly Bookmark[]): Promise<void> {
    for (const bookmark of list) {
      await openBookmark(bookmark);
      await deps.wait(openAllGap);
    }
  }

  async function exportBookmarks(): Promise<void> {
    const { bookmarks, settings } = store.getState();
    const now = deps.now();
    try {
      const path = await deps.exportFile(`orvalis-marcadores-${dateKey(now)}.html`, bookmarksHtml(bookmarks, settings.projects, translate("bm.general"), now));
      deps.pushToast(translate("bm.exported", { p: path }), "info", {
        label: translate("set.openFolder"),
        run: () => void deps.revealPath(path).catch((failure) => deps.pushToast(message(failure), "error")),
      });
    } catch (failure) {
      deps.pushToast(message(failure), "error");
    }
  }

  return { addBookmark, updateBookmark, removeBookmark, renameGroup, ungroupBookmarks, openBookmark, openBookmarks, exportBookmarks };
}

export type BookmarkActions = ReturnType<typeof bindBookmarkActions>;

/** The actions bound to a store with its own notices; for tests and the main page alike. */
export function bookmarkActionsFor(store: ClientStoreApi, deps: Partial<BookmarkDeps> = {}): BookmarkActions {
  return bindBookmarkActions(store, {
    pushToast: deps.pushToast ?? (store === clientStore ? storePushToast : bindActions(store).pushToast),
    openLink: deps.openLink ?? openLink,
    exportFile: deps.exportFile ?? hostCommands.exportFile,
    revealPath: deps.revealPath ?? hostCommands.revealPath,
    wait: deps.wait ?? ((ms) => new Promise((done) => setTimeout(done, ms))),
    now: deps.now ?? Date.now,
  });
}

export const { addBookmark, updateBookmark, removeBookmark, renameGroup, ungroupBookmarks, openBookmark, openBookmarks, exportBookmarks } =
  bookmarkActionsFor(clientStore);
