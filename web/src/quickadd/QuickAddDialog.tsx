import { Clock, MapPin, Search, Tag } from "lucide-react";
import { useMemo, useRef, useState, type KeyboardEvent } from "react";
import { editTargets, effectiveDefaultTarget } from "../events/drafts";
import { eventActions } from "../events/eventActions";
import { translate } from "../i18n/translate";
import { pushToast } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { colorStyle } from "../ui/cssVars";
import { useDialogFocus } from "../ui/useDialogFocus";
import { useOverlay } from "../ui/useOverlay";
import { closeQuickAdd, editQuickDraft } from "./actions";
import { parseQuickAdd } from "./parse";
import { quickDraft, quickProject, quickWhenText } from "./preview";
import "./quickadd.css";

const examples = ["quick.ex1", "quick.ex2", "quick.ex3"] as const;

function messageOf(failure: unknown): string {
  if (typeof failure === "string") return failure;
  return failure instanceof Error ? failure.message : String(failure);
}

export function QuickAddDialog() {
  const settings = useClientStore((s) => s.settings);
  const projectFilter = useClientStore((s) => s.projectFilter);
  const defaultDuration = settings.defaultDuration || 60;
  const projects = settings.projects;
  const targets = useMemo(() => editTargets(settings.sources), [settings.sources]);
  const [line, setLine] = useState("");
  const [target, setTarget] = useState(() => effectiveDefaultTarget(settings));
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);
  // Set before the first await, so a second Enter in the same tick is ignored too.
  const busy = useRef(false);
  const frame = useRef<HTMLDivElement>(null);
  useOverlay(closeQuickAdd);
  useDialogFocus(frame);

  // Parsed again, with the clock read again, whenever the line, the default length or the projects change.
  const { result, parsedAt } = useMemo(() => {
    const at = Date.now();
    return { result: parseQuickAdd(line, at, defaultDuration, projects), parsedAt: at };
  }, [line, defaultDuration, projects]);
  const empty = line.trim() === "";
  const draft = () => quickDraft(result, target, projectFilter, projects);

  async function create(): Promise<void> {
    if (busy.current || empty) return;
    const next = draft();
    if (next.title.trim() === "") {
      setError(translate("ed.errTitle"));
      return;
    }
    busy.current = true;
    setSaving(true);
    setError("");
    try {
      await eventActions.saveDraft(next);
      pushToast(translate("quick.created", { t: next.title }));
      closeQuickAdd();
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      busy.current = false;
      setSaving(false);
    }
  }

  function more(): void {
    if (busy.current) return;
    editQuickDraft(draft());
  }

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>): void {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    if (event.ctrlKey || event.shiftKey) {
      event.preventDefault();
      more();
    } else if (event.target instanceof HTMLInputElement) {
      event.preventDefault();
      void create();
    }
  }

  const when = quickWhenText(result, parsedAt);
  const project = quickProject(result, projectFilter, projects);
  const noWhen = !result.hasDate && !result.hasTime && !result.allDay;

  return (
    <div
      className="modal-backdrop palette-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) closeQuickAdd();
      }}
    >
      <div ref={frame} className="modal palette quick" role="dialog" aria-modal="true" aria-label={translate("quick.title")} onKeyDown={onKeyDown}>
        <div className="quick-input-row">
          <Search size={17} />
          <input
            className="palette-input quick-input"
            type="text"
            autoFocus
            value={line}
            placeholder={translate("quick.ph")}
            aria-label={translate("quick.title")}
            onChange={(event) => {
              setLine(event.target.value);
              setError("");
            }}
          />
          <span className="kbd">Esc</span>
        </div>
        <div className="quick-body">
          {empty ? (
            <div className="quick-help">
              <p className="help">{translate("quick.help")}</p>
              <div className="quick-examples">
                {examples.map((key) => (
                  <code key={key}>{translate(key)}</code>
                ))}
              </div>
            </div>
          ) : (
            <div className="quick-preview">
              <div className={result.title ? "quick-title" : "quick-title is-missing"}>{result.title || translate("quick.noTitle")}</div>
              <div className="quick-row quick-when">
                <Clock size={15} />
                <span>{when.when}</span>
                {when.duration !== undefined && <span className="muted">{when.duration}</span>}
              </div>
              {result.location !== undefined && (
                <div className="quick-row quick-location">
                  <MapPin size={15} />
                  <span>{result.location}</span>
                </div>
              )}
              {project && (
                <div className="quick-row quick-project" style={colorStyle(project.color)}>
                  <Tag size={15} />
                  <span className="dot" />
                  <span>{project.name}</span>
                </div>
              )}
              {noWhen && <div className="quick-nowhen help">{translate("quick.noWhen")}</div>}
            </div>
          )}
        </div>
        <div className="quick-foot">
          <label className="quick-target">
            <span>{translate("ed.calendar")}</span>
            <select value={target} onChange={(event) => setTarget(event.target.value)}>
              {targets.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </label>
          {error && <span className="form-error">{error}</span>}
          <span className="spacer" />
          <button type="button" className="link-btn quick-more" onClick={more}>
            {translate("quick.more")} <span className="kbd">Ctrl ↵</span>
          </button>
          <Button
            variant="primary"
            className="quick-create"
            label={saving ? translate("ed.saving") : translate("quick.create")}
            disabled={saving || empty}
            onClick={() => void create()}
          />
        </div>
      </div>
    </div>
  );
}
