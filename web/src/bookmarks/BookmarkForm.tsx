import { useId, useState, type KeyboardEvent } from "react";
import { translate } from "../i18n/translate";
import { pushToast } from "../store/actions";
import type { Bookmark } from "../store/records";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { Field } from "../ui/Field";
import { Modal } from "../ui/Modal";
import { addBookmark, updateBookmark } from "./actions";
import { groupNameLimit, groupNames, siteName } from "./bookmarks";

export interface BookmarkFormState {
  /** The bookmark being edited; absent for a new one. */
  bookmark?: Bookmark;
  projectId: string | null;
  group?: string;
}

export function BookmarkForm({ initial, onClose }: { initial: BookmarkFormState; onClose: () => void }) {
  const projects = useClientStore((s) => s.settings.projects);
  const bookmarks = useClientStore((s) => s.bookmarks);
  const editing = initial.bookmark;
  const [url, setUrl] = useState(editing?.url ?? "");
  const [title, setTitle] = useState(editing?.title ?? "");
  const [projectId, setProjectId] = useState<string | null>(editing ? editing.projectId : initial.projectId);
  const [group, setGroup] = useState(editing?.group ?? initial.group ?? "");
  const [note, setNote] = useState(editing?.note ?? "");
  const listId = useId();
  const shownProjects = projects.filter((project) => !project.archived);
  const blank = url.trim() === "";

  function save(): void {
    if (blank) return;
    if (!editing) {
      if (addBookmark(title, url, projectId, note, group)) {
        pushToast(translate("bm.added"));
        onClose();
      }
      return;
    }
    const changed = updateBookmark(editing.id, {
      url,
      title: title.trim() || siteName(url.trim()),
      projectId,
      note: note.trim() || undefined,
      group,
    });
    if (changed) onClose();
  }

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>): void {
    if (event.key === "Enter" && event.target instanceof HTMLInputElement && !event.nativeEvent.isComposing) {
      event.preventDefault();
      save();
    }
  }

  return (
    <Modal
      title={translate(editing ? "bm.edit" : "bm.new")}
      width={500}
      className="bm-form"
      onClose={onClose}
      footer={
        <>
          <Button label={translate("g.cancel")} onClick={onClose} />
          <Button variant="primary" label={translate("bm.save")} disabled={blank} onClick={save} />
        </>
      }
    >
      <div className="form" onKeyDown={onKeyDown}>
        <Field label={translate("bm.url")}>
          <input
            name="url"
            type="text"
            value={url}
            autoFocus={!editing}
            spellCheck={false}
            placeholder="https://cliente.sharepoint.com/sites/projeto"
            onChange={(event) => setUrl(event.target.value)}
          />
        </Field>
        <Field label={translate("ed.title")} hint={translate("bm.titleHint")}>
          <input name="title" type="text" value={title} onChange={(event) => setTitle(event.target.value)} />
        </Field>
        <Field label={translate("ev.project")}>
          <select name="project" value={projectId ?? ""} onChange={(event) => setProjectId(event.target.value || null)}>
            <option value="">{translate("bm.general")}</option>
            {shownProjects.map((project) => (
              <option key={project.id} value={project.id}>
                {project.client ? `${project.client}: ${project.name}` : project.name}
              </option>
            ))}
          </select>
        </Field>
        <Field label={translate("bm.group")} hint={translate("bm.groupHint")}>
          <input
            name="group"
            type="text"
            value={group}
            maxLength={groupNameLimit}
            list={listId}
            placeholder={translate("bm.groupPh")}
            onChange={(event) => setGroup(event.target.value)}
          />
          <datalist id={listId}>
            {groupNames(bookmarks, projectId).map((entry) => (
              <option key={entry.key} value={entry.name} />
            ))}
          </datalist>
        </Field>
        <Field label={translate("bm.note")}>
          <input name="note" type="text" value={note} placeholder={translate("bm.notePh")} onChange={(event) => setNote(event.target.value)} />
        </Field>
      </div>
    </Modal>
  );
}
