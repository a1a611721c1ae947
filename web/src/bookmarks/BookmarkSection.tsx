import { ChevronDown, ChevronRight, Copy, Ellipsis, Folder, KeyRound, Pencil, Pin, PinOff, Plus, Share2, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { copyText } from "../bridge/links";
import { translate } from "../i18n/translate";
import type { Project } from "../model/records";
import { openShare } from "../sharing/share";
import { pushToast } from "../store/actions";
import type { Bookmark } from "../store/records";
import { Button } from "../ui/Button";
import { colorStyle } from "../ui/cssVars";
import { IconButton } from "../ui/IconButton";
import { Menu } from "../ui/Menu";
import { addBookmark, openBookmark, openBookmarks, removeBookmark, renameGroup, ungroupBookmarks, updateBookmark } from "./actions";
import { bookmarkColor, groupBookmarks, groupNameLimit, siteName, type BookmarkSuggestion } from "./bookmarks";
import type { BookmarkFormState } from "./BookmarkForm";
import { collapseKey } from "./sections";

export function BookmarkRow({ bookmark, onEdit }: { bookmark: Bookmark; onEdit: () => void }) {
  const site = siteName(bookmark.url);
  return (
    <li className="bm-row">
      <button type="button" className="bm-open" title={bookmark.url} onClick={() => void openBookmark(bookmark)}>
        <span className="bm-avatar" style={colorStyle(bookmarkColor(bookmark.url))}>
          {site.charAt(0).toUpperCase()}
        </span>
        <span className="bm-text">
          <span className="bm-title">
            {bookmark.pinned && <Pin size={12} />}
            {bookmark.title}
          </span>
          <span className="bm-site">{bookmark.note ? `${site}. ${bookmark.note}` : site}</span>
        </span>
      </button>
      <span className="bm-actions">
        <IconButton label={translate(bookmark.pinned ? "bm.unpin" : "bm.pin")} onClick={() => updateBookmark(bookmark.id, { pinned: !bookmark.pinned })}>
          {bookmark.pinned ? <PinOff size={14} /> : <Pin size={14} />}
        </IconButton>
        <IconButton
          label={translate("ev.copyLink")}
          onClick={() => void copyText(bookmark.url).then(() => pushToast(translate("ev.linkCopied")))}
        >
          <Copy size={14} />
        </IconButton>
        <IconButton
          label={translate("share.with")}
          onClick={() => openShare({ type: "url", content: bookmark.url, label: bookmark.title, projectId: bookmark.projectId })}
        >
          <Share2 size={14} />
        </IconButton>
        <IconButton label={translate("ev.edit")} onClick={onEdit}>
          <Pencil size={14} />
        </IconButton>
        <IconButton label={translate("set.remove")} className="bm-remove" onClick={() => removeBookmark(bookmark.id)}>
          <Trash2 size={14} />
        </IconButton>
      </span>
    </li>
  );
}

/** An in-place group name: Enter or leaving commits, Escape cancels. */
export function GroupNameInput({ name, onCommit, onCancel }: { name: string; onCommit: (name: string) => void; onCancel: () => void }) {
  const input = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  const [value, setValue] = useState(name);
  useEffect(() => input.current?.select(), []);
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit(value);
    else onCancel();
  };
  return (
    <input
      ref={input}
      className="bm-group-input"
      type="text"
      value={value}
      maxLength={groupNameLimit}
      autoFocus
      aria-label={translate("bm.renameGroup")}
      onChange={(event) => setValue(event.target.value)}
      onBlur={() => finish(true)}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          finish(true);
        } else if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          finish(false);
        }
      }}
    />
  );
}

export interface BookmarkSectionProps {
  project: Project | null;
  bookmarks: Bookmark[];
  suggestions: BookmarkSuggestion[];
  searching: boolean;
  collapsed: readonly string[];
  onToggle: (key: string) => void;
  onForm: (state: BookmarkFormState) => void;
}

export function BookmarkSection({ project, bookmarks, suggestions, searching, collapsed, onToggle, onForm }: BookmarkSectionProps) {
  const [renaming, setRenaming] = useState<string | null>(null);
  const projectId = project?.id ?? null;
  const name = project ? project.name : translate("bm.general");
  const count = bookmarks.length === 1 ? translate("bm.count1") : translate("bm.count", { n: bookmarks.length });
  return (
    <section className="bm-section" data-project={projectId ?? "__general"}>
      <header className="bm-section-head">
        <span className={project ? "dot" : "dot muted-dot"} style={colorStyle(project?.color ?? "var(--muted)")} />
        <h2>
          {name}
          {project?.client && <small>{project.client}</small>}
        </h2>
        <span className="muted bm-count">{count}</span>
        <span className="bm-section-actions">
          {bookmarks.length > 1 && <Button size="sm" variant="ghost" label={translate("bm.openAll")} onClick={() => void openBookmarks(bookmarks)} />}
          <IconButton
            label={translate("share.secretFor", { p: name })}
            onClick={() => openShare({ type: "secret", content: "", label: name, projectId })}
          >
            <KeyRound size={14} />
          </IconButton>
          <Button size="sm" icon={<Plus size={14} />} label={translate("g.add")} onClick={() => onForm({ projectId })} />
        </span>
      </header>
      {bookmarks.length === 0 ? (
        <p className="help bm-empty">{translate("bm.emptyProject")}</p>
      ) : (
        groupBookmarks(bookmarks).map((entry) => {
          if (entry.name === null) {
            return (
              <ul key="" className="bm-list">
                {entry.bookmarks.map((bookmark) => (
                  <BookmarkRow key={bookmark.id} bookmark={bookmark} onEdit={() => onForm({ bookmark, projectId })} />
                ))}
              </ul>
            );
          }
          const group = entry.name;
          const key = collapseKey(projectId, group);
          const closed = !searching && collapsed.includes(key);
          return (
            <div key={entry.key} className="bm-group">
              <div className="bm-group-head">
                {renaming === entry.key ? (
                  <GroupNameInput
                    name={group}
                    onCancel={() => setRenaming(null)}
                    onCommit={(next) => {
                      setRenaming(null);
                      if (next.trim() !== "" && next !== group) renameGroup(projectId, group, next);
                    }}
                  />
                ) : (
                  <button
                    type="button"
                    className="bm-group-toggle"
                    title={translate(closed ? "bm.expand" : "bm.collapse")}
                    aria-expanded={!closed}
                    onClick={() => onToggle(key)}
                  >
                    {closed ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
                    <Folder size={14} />
                    <span className="bm-group-name">{group}</span>
                    <span className="muted">{entry.bookmarks.length}</span>
                  </button>
                )}
                {entry.bookmarks.length > 1 && (
                  <Button size="sm" variant="ghost" label={translate("bm.openAll")} title={translate("bm.openGroup", { g: group })} onClick={() => void openBookmarks(entry.bookmarks)} />
                )}
                <IconButton label={translate("bm.addToGroup", { g: group })} onClick={() => onForm({ projectId, group })}>
                  <Plus size={14} />
                </IconButton>
                <Menu
                  label={translate("bm.groupMenu", { g: group })}
                  icon={<Ellipsis size={14} />}
                  items={[
                    { label: translate("bm.renameGroup"), icon: <Pencil size={14} />, run: () => setRenaming(entry.key) },
                    { label: translate("bm.ungroup"), icon: <Folder size={14} />, run: () => ungroupBookmarks(projectId, group) },
                  ]}
                />
              </div>
              {!closed && (
                <ul className="bm-list">
                  {entry.bookmarks.map((bookmark) => (
                    <BookmarkRow key={bookmark.id} bookmark={bookmark} onEdit={() => onForm({ bookmark, projectId })} />
                  ))}
                </ul>
              )}
            </div>
          );
        })
      )}
      {!searching && suggestions.length > 0 && (
        <div className="bm-suggestions">
          <span className="field-label">{translate("bm.suggested")}</span>
          {suggestions.map((suggestion) => (
            <button
              key={suggestion.url}
              type="button"
              className="chip"
              title={suggestion.url}
              onClick={() => {
                if (addBookmark(suggestion.title, suggestion.url, projectId)) pushToast(translate("bm.added"));
              }}
            >
              <Plus size={12} />
              {suggestion.title}
            </button>
          ))}
        </div>
      )}
    </section>
  );
}
