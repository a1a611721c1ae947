import { CalendarPlus, TriangleAlert, Upload } from "lucide-react";
import { useRef, useState } from "react";
import { exportIcs, importIcs } from "../adapters/icsFiles";
import { failureText } from "../bridge/host";
import { formatDate } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { Source } from "../model/records";
import { patchSettings, pushToast, updateSource } from "../store/actions";
import { clientStore } from "../store/clientStore";
import { syncAll, syncSource } from "../sync/syncEngine";
import { eventActions } from "../events/eventActions";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { ColorPicker } from "../ui/ColorPicker";
import { colorStyle } from "../ui/cssVars";
import { Field } from "../ui/Field";
import { Toggle } from "../ui/Toggle";
import { runExport } from "./exportNotice";
import { defaultRefresh, refreshChoices, refreshLabel, sourceKindLabels, syncRangeDays, syncRangeRules } from "./rules";
import { SettingsSection } from "./SettingsSection";
import { setSourceEnabled } from "./sourceActions";

function lastSyncText(lastSync: number | undefined): string {
  if (!lastSync) return translate("set.never");
  return formatDate(lastSync, { day: "numeric", month: "short", hour: "2-digit", minute: "2-digit", hourCycle: "h23" });
}

function NameField({ source }: { source: Source }) {
  const [name, setName] = useState(source.name);
  return (
    <Field label={translate("add.name")}>
      <input
        type="text"
        value={name}
        onChange={(e) => setName(e.target.value)}
        onBlur={() => {
          const trimmed = name.trim();
          if (trimmed !== "") updateSource(source.id, { name: trimmed });
        }}
      />
    </Field>
  );
}

function SourceActions({ source }: { source: Source }) {
  const [reconnecting, setReconnecting] = useState(false);
  const local = source.kind === "local";
  const provider = source.kind === "google" || source.kind === "microsoft";
  const reconnect = () => {
    setReconnecting(true);
    eventActions
      .connectAccount(source.kind as "google" | "microsoft")
      .catch((failure) => pushToast(failureText(failure), "error"))
      .finally(() => setReconnecting(false));
  };
  const remove = () => {
    if (!window.confirm(translate("set.confirmRemove", { n: source.name }))) return;
    eventActions.removeSource(source.id).catch((failure) => pushToast(failureText(failure), "error"));
  };
  return (
    <div className="src-actions">
      {!local && <Button label={translate("title.sync")} onClick={() => void syncSource(source.id, true).catch(() => undefined)} />}
      {provider && <Button label={translate("set.reconnect")} disabled={reconnecting} onClick={reconnect} />}
      {!local && <Button variant="danger" label={translate("set.removeSource")} onClick={remove} />}
    </div>
  );
}

function SourceCard({ source }: { source: Source }) {
  const [open, setOpen] = useState(false);
  const state = useClientStore((s) => s.sync[source.id]);
  const local = source.kind === "local";
  const holidays = source.kind === "holidays";
  return (
    <div className={source.enabled ? "src-card" : "src-card is-off"}>
      <div className="src-head" role="button" tabIndex={0} aria-expanded={open} onClick={() => setOpen(!open)} onKeyDown={(e) => e.key === "Enter" && setOpen(!open)}>
        <span className="src-dot" style={colorStyle(source.color)} />
        <span className="src-title">
          <strong>{source.name}</strong>
          <small className="muted">
            {sourceKindLabels[source.kind]}
            {!local && ` · ${translate("set.lastSync", { t: lastSyncText(state?.lastSync) })}`}
          </small>
          {state?.state === "error" && state.error && (
            <small className="src-error">
              <TriangleAlert size={12} /> {state.error}
            </small>
          )}
          {state?.note && <small className="muted">{state.note}</small>}
        </span>
        <span className="src-switch" onClick={(e) => e.stopPropagation()}>
          <button
            type="button"
            role="switch"
            aria-checked={source.enabled}
            aria-label={source.name}
            className="switch"
            onClick={() => setSourceEnabled(source.id, !source.enabled)}
          />
        </span>
      </div>
      {open && (
        <div className="src-body">
          <NameField source={source} />
          {!local && (
            <Field label={translate("set.refresh")}>
              <select value={source.refreshMinutes ?? defaultRefresh[source.kind]} onChange={(e) => updateSource(source.id, { refreshMinutes: Number(e.target.value) })}>
                {refreshChoices.map((minutes) => (
                  <option key={minutes} value={minutes}>
                    {refreshLabel(minutes)}
                  </option>
                ))}
              </select>
            </Field>
          )}
          {source.url && <code className="src-url selectable">{source.url}</code>}
          <Field label={translate("add.color")}>
            <ColorPicker value={source.color} onChange={(color) => updateSource(source.id, { color })} />
          </Field>
          <Toggle checked={source.countsAsBusy ?? !holidays} onChange={(countsAsBusy) => updateSource(source.id, { countsAsBusy })} label={translate("set.countsBusy")} />
          <Toggle checked={source.reminders ?? !holidays} onChange={(reminders) => updateSource(source.id, { reminders })} label={translate("set.remindersFor")} />
          {source.kind === "outlook" && (
            <Toggle
              checked={source.autostart ?? false}
              onChange={(autostart) => updateSource(source.id, { autostart })}
              label={translate("add.outlookAutostart")}
              hint={translate("add.outlookAutostartHint")}
            />
          )}
          <SourceActions source={source} />
        </div>
      )}
    </div>
  );
}

function ImportExportSection() {
  const chooser = useRef<HTMLInputElement>(null);
  const onFile = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    // Reset, so that the same file can be chosen again.
    input.value = "";
    if (!file) return;
    try {
      const count = await importIcs(await file.text());
      pushToast(count === 0 ? translate("io.nothing") : translate("io.imported", { n: count }));
    } catch (failure) {
      pushToast(failureText(failure), "error");
    }
  };
  return (
    <SettingsSection title={translate("io.title")} hint={translate("io.help")}>
      <div className="set-actions">
        <Button icon={<Upload size={15} />} label={translate("io.import")} onClick={() => chooser.current?.click()} />
        <input ref={chooser} type="file" accept=".ics,text/calendar" hidden onChange={(e) => void onFile(e.currentTarget)} />
        <Button label={translate("io.exportLocal")} onClick={() => void runExport(() => exportIcs("local"))} />
        <Button label={translate("io.exportAll")} onClick={() => void runExport(() => exportIcs("visible"))} />
      </div>
    </SettingsSection>
  );
}

function RangeField({ which }: { which: keyof typeof syncRangeRules }) {
  const stored = useClientStore((s) => (which === "past" ? s.settings.syncPastDays : s.settings.syncFutureDays));
  // The field keeps what is typed; the stored value follows the rules.
  const [text, setText] = useState(() => String(stored));
  const rule = syncRangeRules[which];
  return (
    <Field label={translate(which === "past" ? "set.pastDays" : "set.futureDays")}>
      <input
        type="number"
        min={rule.min}
        max={rule.offeredMax}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          const days = syncRangeDays(e.target.value, which);
          patchSettings(which === "past" ? { syncPastDays: days } : { syncFutureDays: days });
        }}
      />
    </Field>
  );
}

export function CalendarsSettings() {
  const sources = useClientStore((s) => s.settings.sources);
  return (
    <>
      <SettingsSection title={translate("set.calendars")}>
        <div className="src-list">
          {sources.map((source) => (
            <SourceCard key={source.id} source={source} />
          ))}
        </div>
        <div className="set-actions">
          <Button variant="primary" icon={<CalendarPlus size={15} />} label={translate("nav.addCalendar")} onClick={() => clientStore.setState({ addOpen: true })} />
          <Button label={translate("cmd.sync")} onClick={() => void syncAll(true).catch(() => undefined)} />
        </div>
      </SettingsSection>
      <ImportExportSection />
      <SettingsSection title={translate("set.syncRange")}>
        <div className="set-grid">
          <RangeField which="past" />
          <RangeField which="future" />
        </div>
      </SettingsSection>
    </>
  );
}
