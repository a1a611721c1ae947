import { Check, CirclePause, Plus, TriangleAlert } from "lucide-react";
import { translate } from "../i18n/translate";
import { isProviderKind, remoteSeams } from "../model/adapters";
import type { Source, SourceCalendar } from "../model/records";
import { updateCalendar, updateSource } from "../store/actions";
import { clientStore } from "../store/clientStore";
import { useClientStore } from "../store/useClientStore";
import { colorStyle } from "../ui/cssVars";
import { IconButton } from "../ui/IconButton";
import { Spinner } from "../ui/Spinner";
import { sourceRows } from "./sidebarRows";

function CheckBox({ on, color, label, onToggle }: { on: boolean; color: string; label: string; onToggle: () => void }) {
  return (
    <button type="button" role="checkbox" aria-checked={on} aria-label={label} className={on ? "check on" : "check"} style={colorStyle(color)} onClick={onToggle}>
      <Check size={10} strokeWidth={3.5} />
    </button>
  );
}

/** Delay between switching a source or calendar on and its synchronisation. */
export const switchOnSyncDelay = 50;

function syncSoon(sourceId: string): void {
  setTimeout(() => void remoteSeams.syncSource?.(sourceId, true).catch(() => undefined), switchOnSyncDelay);
}

function CalendarRow({ source, calendar }: { source: Source; calendar: SourceCalendar }) {
  const toggle = () => {
    updateCalendar(source.id, calendar.id, { enabled: !calendar.enabled });
    if (!calendar.enabled && isProviderKind(source.kind)) syncSoon(source.id);
  };
  return (
    <div className="cal-row sub">
      <CheckBox on={calendar.enabled} color={calendar.color} label={calendar.name} onToggle={toggle} />
      <button type="button" className="cal-name" title={calendar.name} onClick={toggle}>
        {calendar.name}
      </button>
    </div>
  );
}

export function CalendarList() {
  const sources = useClientStore((s) => s.settings.sources);
  const sync = useClientStore((s) => s.sync);
  return (
    <section className="cal-list">
      <div className="side-head">
        <span>{translate("nav.calendars")}</span>
        <IconButton label={translate("nav.addCalendar")} className="sm" onClick={() => clientStore.setState({ addOpen: true })}>
          <Plus size={14} />
        </IconButton>
      </div>
      {sourceRows(sources, sync).map((row) => {
        const { source } = row;
        const toggle = () => {
          updateSource(source.id, { enabled: !source.enabled });
          if (!source.enabled) syncSoon(source.id);
        };
        return (
          <div key={source.id} className="cal-source">
            <div className="cal-row">
              <CheckBox on={source.enabled} color={source.color} label={source.name} onToggle={toggle} />
              <button type="button" className="cal-name" title={row.tooltip} onClick={toggle}>
                {source.name}
              </button>
              {row.syncing && <Spinner size={11} />}
              {row.error !== undefined && (
                <span className="cal-warn" title={row.error}>
                  <TriangleAlert size={13} />
                </span>
              )}
              {row.note !== undefined && (
                <span className="cal-note" title={row.note}>
                  <CirclePause size={13} />
                </span>
              )}
            </div>
            {row.calendars.map((calendar) => (
              <CalendarRow key={calendar.id} source={source} calendar={calendar} />
            ))}
          </div>
        );
      })}
    </section>
  );
}
