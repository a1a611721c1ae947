import { Bookmark as BookmarkIcon } from "lucide-react";
import { translate } from "../i18n/translate";
import type { Project } from "../model/records";
import { clientStore } from "../store/clientStore";
import { useClientStore } from "../store/useClientStore";
import { openBookmark } from "./actions";
import { effectiveProject, sortBookmarks } from "./bookmarks";

export const projectBookmarksShown = 6;

/** The first bookmarks of an event's project as chips, with a link to all of them. */
export function ProjectBookmarks({ project }: { project: Project }) {
  const bookmarks = useClientStore((s) => s.bookmarks);
  const projects = useClientStore((s) => s.settings.projects);
  const own = sortBookmarks(bookmarks.filter((bookmark) => effectiveProject(bookmark, projects)?.id === project.id));
  if (own.length === 0) return null;
  return (
    <div className="det-row det-bookmarks">
      <span className="det-icon">
        <BookmarkIcon size={15} />
      </span>
      <div className="det-content">
        <span className="det-label">{translate("bm.ofProject", { p: project.name })}</span>
        <div className="det-chips" style={{ display: "flex", flexWrap: "wrap", gap: 6, marginTop: 4 }}>
          {own.slice(0, projectBookmarksShown).map((bookmark) => (
            <button key={bookmark.id} type="button" className="chip" title={bookmark.url} onClick={() => void openBookmark(bookmark)}>
              {bookmark.title}
            </button>
          ))}
          {own.length > projectBookmarksShown && (
            <button
              type="button"
              className="link-btn small"
              onClick={() => clientStore.setState({ page: "bookmarks", bookmarkProject: project.id })}
            >
              {translate("bm.seeAll", { n: own.length })}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
