import { Download, Folder, Plus, Search } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { translate } from "../i18n/translate";
import { useVisibleEvents } from "../model/useEvents";
import { clientStore } from "../store/clientStore";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { colorStyle } from "../ui/cssVars";
import { exportBookmarks } from "./actions";
import { effectiveProject, generalSection, groupKey, groupNames, suggestBookmarks } from "./bookmarks";
import { BookmarkForm, type BookmarkFormState } from "./BookmarkForm";
import { BookmarkSection } from "./BookmarkSection";
import { bookmarkSections, readCollapsed, writeCollapsed } from "./sections";
import "./bookmarks.css";

const localStore = () => (typeof localStorage === "undefined" ? undefined : localStorage);

export function BookmarksPage() {
  const bookmarks = useClientStore((s) => s.bookmarks);
  const settings = useClientStore((s) => s.settings);
  const chosen = useClientStore((s) => s.bookmarkProject);
  const now = useClientStore((s) => s.now);
  const visible = useVisibleEvents();
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState<string | null>(null);
  const [form, setForm] = useState<BookmarkFormState | null>(null);
  const [collapsed, setCollapsed] = useState<string[]>(() => readCollapsed(localStore()));
  const projects = settings.projects;
  const shownProjects = projects.filter((project) => !project.archived);

  const categories = useMemo(() => groupNames(bookmarks, null), [bookmarks]);
  // A category whose last bookmark left is forgotten.
  const activeCategory = category !== null && categories.some((entry) => entry.key === groupKey(category)) ? category : null;
  useEffect(() => {
    if (category !== null && activeCategory === null) setCategory(null);
  }, [category, activeCategory]);

  const sections = bookmarkSections(bookmarks, projects, search, activeCategory, chosen);
  const searching = search.trim() !== "" || activeCategory !== null;

  function toggle(key: string): void {
    const next = collapsed.includes(key) ? collapsed.filter((entry) => entry !== key) : [...collapsed, key];
    setCollapsed(next);
    writeCollapsed(localStore(), next);
  }

  const countOf = (id: string | null) => bookmarks.filter((bookmark) => (effectiveProject(bookmark, projects)?.id ?? null) === id).length;
  const setChosen = (value: string | null) => clientStore.setState({ bookmarkProject: value });
  const newProject = chosen === null || chosen === generalSection ? null : chosen;
  const nothingShown = searching && sections.every((section) => section.bookmarks.length === 0);

  return (
    <div className="page bm-page">
      <header className="page-head">
        <div>
          <h1>{translate("bm.title")}</h1>
          <p className="help">{translate("bm.subtitle")}</p>
        </div>
        <div className="page-head-actions">
          <label className="search-field">
            <Search size={14} />
            <input type="search" value={search} placeholder={translate("bm.search")} aria-label={translate("bm.search")} onChange={(event) => setSearch(event.target.value)} />
          </label>
          <Button icon={<Download size={14} />} label={translate("bm.export")} disabled={bookmarks.length === 0} onClick={() => void exportBookmarks()} />
          <Button
            variant="primary"
            icon={<Plus size={14} />}
            label={translate("bm.new")}
            onClick={() => setForm({ projectId: newProject, group: activeCategory ?? undefined })}
          />
        </div>
      </header>

      {categories.length > 0 && (
        <div className="bm-categories">
          <span className="field-label">{translate("bm.categories")}</span>
          <button type="button" className={activeCategory === null ? "chip is-on" : "chip"} onClick={() => setCategory(null)}>
            {translate("bm.allCategories")}
          </button>
          {categories.map((entry) => {
            const on = activeCategory !== null && groupKey(activeCategory) === entry.key;
            return (
              <button key={entry.key} type="button" className={on ? "chip is-on" : "chip"} onClick={() => setCategory(on ? null : entry.name)}>
                <Folder size={12} />
                {entry.name}
                <span className="muted">{entry.count}</span>
              </button>
            );
          })}
        </div>
      )}

      <div className="bm-layout">
        <nav className="bm-nav">
          <button type="button" className={chosen === null ? "bm-nav-item is-current" : "bm-nav-item"} onClick={() => setChosen(null)}>
            <span>{translate("bm.all")}</span>
            <span className="muted">{bookmarks.length}</span>
          </button>
          {shownProjects.map((project) => (
            <button key={project.id} type="button" className={chosen === project.id ? "bm-nav-item is-current" : "bm-nav-item"} onClick={() => setChosen(project.id)}>
              <span className="dot" style={colorStyle(project.color)} />
              <span>{project.name}</span>
              <span className="muted">{countOf(project.id)}</span>
            </button>
          ))}
          <button type="button" className={chosen === generalSection ? "bm-nav-item is-current" : "bm-nav-item"} onClick={() => setChosen(generalSection)}>
            <span>{translate("bm.general")}</span>
            <span className="muted">{countOf(null)}</span>
          </button>
        </nav>
        <div className="bm-sections">
          {shownProjects.length === 0 && bookmarks.length === 0 && <p className="help bm-hint">{translate("bm.noProjects")}</p>}
          {nothingShown ? (
            <p className="help bm-none">{`${translate("search.none")} "${search.trim() || activeCategory}".`}</p>
          ) : (
            sections.map((section) => (
              <BookmarkSection
                key={section.project?.id ?? generalSection}
                project={section.project}
                bookmarks={section.bookmarks}
                suggestions={searching ? [] : suggestBookmarks(visible, settings, bookmarks, section.project?.id ?? null, now)}
                searching={searching}
                collapsed={collapsed}
                onToggle={toggle}
                onForm={setForm}
              />
            ))
          )}
        </div>
      </div>
      {form && <BookmarkForm initial={form} onClose={() => setForm(null)} />}
    </div>
  );
}
