import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { eventActions } from "../events/eventActions";
import { formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { UiKey } from "../i18n/strings";
import type { EventDraft } from "../model/records";
import { pushToast } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { ColorPicker } from "../ui/ColorPicker";
import { Field } from "../ui/Field";
import { Modal } from "../ui/Modal";
import { Segmented } from "../ui/Segmented";
import { Toggle } from "../ui/Toggle";
import { localZone, zoneLabel } from "../zones/zones";
import { closeEditor, closeEditorOf } from "./actions";
import { shieldRepeatClick } from "./clickShield";
import {
  calendarChoices,
  defaultEventColor,
  dialogTitleKey,
  draftError,
  draftToSave,
  editorParts,
  errorStands,
  openingDraft,
  projectOptions,
  projectValue,
  reminderFromValue,
  reminderOptions,
  reminderValue,
  withProjectValue,
  zoneChoices,
} from "./form";
import { RepeatBox } from "./RepeatBox";
import {
  allDayFields,
  timedFields,
  withAllDay,
  withAllDayDate,
  withAllDayEndDate,
  withEndTime,
  withStartTime,
  withTimedDate,
} from "./transforms";
import "./editor.css";

const single = new Set(["text", "email", "search", "url", "tel", "number", "date", "time", "datetime-local", "month", "week", "password"]);

/** Enter saves from single-line fields and selects; a text area keeps it for a new line. */
function submitsOnEnter(target: EventTarget): boolean {
  if (target instanceof HTMLSelectElement) return true;
  return target instanceof HTMLInputElement && single.has(target.type);
}

function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

export function EventEditor({ initial }: { initial: EventDraft }) {
  const sources = useClientStore((s) => s.settings.sources);
  const clocks = useClientStore((s) => s.settings.clocks);
  const projects = useClientStore((s) => s.settings.projects);
  const [draft, setDraft] = useState(() => openingDraft(initial));
  const [zone, setZone] = useState(localZone);
  const [saving, setSaving] = useState(false);
  // `check`: the validation behind the message, which clears as soon as that check passes.
  const [error, setError] = useState<{ text: string; check?: UiKey }>({ text: "" });
  // Set synchronously, so a second click that arrives before the next render is still refused;
  // after a successful save it stays set, the editor being closed.
  const inFlight = useRef(false);
  const title = useRef<HTMLInputElement>(null);

  useEffect(() => {
    title.current?.focus();
  }, []);

  const parts = editorParts(draft, sources);
  if (error.check && !errorStands(error.check, draft, parts.repeat)) setError({ text: "" });
  const update = (patch: Partial<EventDraft>) => setDraft((current) => ({ ...current, ...patch }));
  const zones = zoneChoices(localZone, clocks);
  const projectChoices = projectOptions(projects);

  /** `pointer`: where the click that saved was, when it may be the first of a double click. */
  async function save(pointer?: { x: number; y: number }): Promise<void> {
    if (inFlight.current) return;
    const failed = draftError(draft, parts.repeat);
    if (failed) {
      setError({ text: translate(failed), check: failed });
      return;
    }
    inFlight.current = true;
    setError({ text: "" });
    setSaving(true);
    try {
      await eventActions.saveDraft(draftToSave(draft, parts.repeat));
    } catch (failure) {
      inFlight.current = false;
      setSaving(false);
      setError({ text: messageOf(failure) });
      return;
    }
    setSaving(false);
    pushToast(translate("ed.saved"));
    if (pointer) shieldRepeatClick(pointer.x, pointer.y);
    closeEditorOf(initial);
  }

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>): void {
    if (event.key !== "Enter" || event.nativeEvent.isComposing || !submitsOnEnter(event.target)) return;
    event.preventDefault();
    void save();
  }

  const footer = (
    <>
      <span className="form-error ed-error" role="alert">
        {error.text}
      </span>
      <Button label={translate("ed.cancel")} onClick={closeEditor} />
      <Button
        variant="primary"
        className="ed-save"
        disabled={saving}
        label={translate(saving ? "ed.saving" : "ed.save")}
        onClick={(event) => void save(event.detail === 1 ? { x: event.clientX, y: event.clientY } : undefined)}
      />
    </>
  );

  return (
    <Modal title={translate(dialogTitleKey(draft))} width={580} onClose={closeEditor} footer={footer} className="ed-modal">
      <div className="form ed-form" onKeyDown={onKeyDown}>
        {parts.scope && (
          <div className="ed-inline">
            <span className="field-label">{translate("rep.scope")}</span>
            <Segmented<"occurrence" | "series">
              value={draft.scope ?? "occurrence"}
              options={[
                { value: "occurrence", label: translate("rep.thisOne") },
                { value: "series", label: translate("rep.allSeries") },
              ]}
              onChange={(scope) => update({ scope })}
            />
          </div>
        )}
        <Field label={translate("ed.title")}>
          <input
            ref={title}
            type="text"
            name="title"
            placeholder={translate("ed.titlePh")}
            value={draft.title}
            onChange={(event) => update({ title: event.target.value })}
          />
        </Field>
        <Toggle label={translate("ed.allDay")} checked={draft.allDay} onChange={(on) => setDraft((current) => withAllDay(current, on))} />
        {draft.allDay ? <AllDayDates draft={draft} setDraft={setDraft} /> : <TimedFields draft={draft} setDraft={setDraft} zone={zone} />}
        {!draft.allDay && zones.length > 1 && (
          <Field
            label={translate("ed.timezone")}
            hint={
              zone !== localZone
                ? translate("ed.tzHint", { t: formatTimeRange(draft.start, draft.end), z: zoneLabel(localZone, clocks) })
                : undefined
            }
          >
            <select name="zone" value={zone} onChange={(event) => setZone(event.target.value)}>
              {zones.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </Field>
        )}
        {parts.repeat && <RepeatBox rule={draft.repeat} start={draft.start} onChange={(repeat) => update({ repeat })} />}
        {parts.occurrenceNote && <div className="help ed-note">{translate("ed.occurrenceNote")}</div>}
        <div className="form-row">
          <Field label={translate("ed.calendar")}>
            <select
              name="calendar"
              value={draft.target}
              disabled={parts.existing}
              onChange={(event) => update({ target: event.target.value, addMeeting: false })}
            >
              {calendarChoices(draft, sources).map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </Field>
          <Field label={translate("ed.reminder")}>
            <select
              name="reminder"
              value={reminderValue(draft.reminder)}
              onChange={(event) => update({ reminder: reminderFromValue(event.target.value) })}
            >
              {reminderOptions(draft.reminder).map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </Field>
        </div>
        {parts.meeting && (
          <Toggle
            label={translate(parts.kind === "google" ? "ed.meetGoogle" : "ed.meetTeams")}
            checked={draft.addMeeting}
            onChange={(addMeeting) => update({ addMeeting })}
          />
        )}
        <Field label={translate("ed.location")}>
          <input type="text" name="location" value={draft.location} onChange={(event) => update({ location: event.target.value })} />
        </Field>
        {parts.attendees && (
          <Field label={translate("ed.attendees")} hint={draft.attendees !== "" ? translate("ed.inviteNote") : undefined}>
            <input
              type="text"
              name="attendees"
              placeholder={translate("ed.attendeesPh")}
              value={draft.attendees}
              onChange={(event) => update({ attendees: event.target.value })}
            />
          </Field>
        )}
        <Field label={translate("ed.description")}>
          <textarea name="description" rows={4} value={draft.description} onChange={(event) => update({ description: event.target.value })} />
        </Field>
        {projectChoices.length > 0 && (
          <Field label={translate("ev.project")}>
            <select name="project" value={projectValue(draft.projectId)} onChange={(event) => setDraft((current) => withProjectValue(current, event.target.value))}>
              {projectChoices.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </Field>
        )}
        {parts.color && (
          <div className="field">
            <span className="field-label">{translate("ed.color")}</span>
            <ColorPicker value={draft.color || defaultEventColor} onChange={(color) => update({ color })} />
            {draft.color && (
              <button type="button" className="link-btn ed-color-auto" onClick={() => update({ color: null })}>
                {translate("ed.colorAuto")}
              </button>
            )}
          </div>
        )}
      </div>
    </Modal>
  );
}

interface DatesProps {
  draft: EventDraft;
  setDraft: (update: (current: EventDraft) => EventDraft) => void;
}

function AllDayDates({ draft, setDraft }: DatesProps) {
  const fields = allDayFields(draft);
  return (
    <div className="form-row">
      <Field label={translate("ed.date")}>
        <input type="date" name="date" value={fields.date} onChange={(event) => setDraft((current) => withAllDayDate(current, event.target.value))} />
      </Field>
      <Field label={translate("ed.endDate")}>
        <input
          type="date"
          name="endDate"
          min={fields.date}
          value={fields.endDate}
          onChange={(event) => setDraft((current) => withAllDayEndDate(current, event.target.value))}
        />
      </Field>
    </div>
  );
}

function TimedFields({ draft, setDraft, zone }: DatesProps & { zone: string }) {
  const fields = timedFields(draft, zone);
  return (
    <div className="form-row three">
      <Field label={translate("ed.date")}>
        <input type="date" name="date" value={fields.date} onChange={(event) => setDraft((current) => withTimedDate(current, event.target.value, zone))} />
      </Field>
      <Field label={translate("ed.start")}>
        <input
          type="time"
          name="start"
          step={300}
          value={fields.start}
          onChange={(event) => setDraft((current) => withStartTime(current, event.target.value, zone))}
        />
      </Field>
      <Field label={translate("ed.end")}>
        <input type="time" name="end" step={300} value={fields.end} onChange={(event) => setDraft((current) => withEndTime(current, event.target.value, zone))} />
      </Field>
    </div>
  );
}
