import { useEffect, useState } from "react";
import { hostCommands } from "../bridge/commands";
import { failureText } from "../bridge/host";
import { editTargets } from "../events/eventActions";
import { minutesToTime, timeToMinutes } from "../i18n/dates";
import { durationText, weekdayShort } from "../i18n/format";
import { setLanguage, translate } from "../i18n/translate";
import { patchSettings, pushToast } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { Field } from "../ui/Field";
import { Toggle } from "../ui/Toggle";
import { durationChoices, mondayToSunday, splitEmails, toggleWorkDay } from "./rules";
import { SettingsSection } from "./SettingsSection";

function TimeField({ label, minutes, onChange }: { label: string; minutes: number; onChange: (minutes: number) => void }) {
  return (
    <Field label={label}>
      <input
        type="time"
        value={minutesToTime(minutes)}
        onChange={(e) => {
          if (e.target.value !== "") onChange(timeToMinutes(e.target.value));
        }}
      />
    </Field>
  );
}

function WorkDays() {
  const workDays = useClientStore((s) => s.settings.workDays);
  const now = useClientStore((s) => s.now);
  return (
    <Field label={translate("set.workDays")}>
      <div className="chips">
        {mondayToSunday(now).map((day) => {
          const weekday = new Date(day).getDay();
          const on = workDays.includes(weekday);
          return (
            <button
              key={weekday}
              type="button"
              className={on ? "chip is-on" : "chip"}
              aria-pressed={on}
              onClick={() => patchSettings((s) => ({ workDays: toggleWorkDay(s.workDays, weekday) }))}
            >
              {weekdayShort(day)}
            </button>
          );
        })}
      </div>
    </Field>
  );
}

function Autostart() {
  const stored = useClientStore((s) => s.settings.autostart);
  const [on, setOn] = useState(stored);
  useEffect(() => {
    let live = true;
    hostCommands
      .getAutostart()
      .then((value) => live && setOn(value))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  const change = (next: boolean) => {
    hostCommands
      .setAutostart(next)
      .then(() => {
        setOn(next);
        patchSettings({ autostart: next });
      })
      .catch((failure) => pushToast(failureText(failure), "error"));
  };
  return <Toggle checked={on} onChange={change} label={translate("set.autostart")} />;
}

function changeHotkeys(enabled: boolean): void {
  patchSettings({ globalHotkeys: enabled });
  hostCommands
    .setGlobalHotkeys(enabled)
    .then((busy) => {
      if (Array.isArray(busy) && busy.length > 0) pushToast(translate("set.hotkeysBusy", { k: busy.join(", ") }), "error");
    })
    .catch((failure) => pushToast(failureText(failure), "error"));
}

function changeCloseToTray(enabled: boolean): void {
  patchSettings({ closeToTray: enabled });
  hostCommands.setCloseToTray(enabled).catch(() => undefined);
}

function MyEmails() {
  const stored = useClientStore((s) => s.settings.myEmails);
  const [text, setText] = useState(() => stored.join(", "));
  return (
    <Field label={translate("set.myEmails")}>
      <input
        type="text"
        value={text}
        placeholder="ana@empresa.pt, ana.silva@cliente.com"
        onChange={(e) => setText(e.target.value)}
        onBlur={() => patchSettings({ myEmails: splitEmails(text) })}
      />
    </Field>
  );
}

export function GeneralSettings() {
  const settings = useClientStore((s) => s.settings);
  const start = translate("ed.start").toLowerCase();
  const end = translate("ed.end").toLowerCase();
  return (
    <>
      <SettingsSection title={translate("set.general")}>
        <div className="set-grid">
          <Field label={translate("set.language")}>
            <select
              value={settings.language === "pt" ? "pt" : "en"}
              onChange={(e) => {
                setLanguage(e.target.value);
                patchSettings({ language: e.target.value });
              }}
            >
              <option value="pt">Português</option>
              <option value="en">English</option>
            </select>
          </Field>
          <Field label={translate("set.weekStart")}>
            <select value={settings.weekStartsOn === 0 ? 0 : 1} onChange={(e) => patchSettings({ weekStartsOn: Number(e.target.value) })}>
              <option value={1}>{translate("set.monday")}</option>
              <option value={0}>{translate("set.sunday")}</option>
            </select>
          </Field>
          <TimeField label={`${translate("set.workHours")} (${start})`} minutes={settings.workStart} onChange={(workStart) => patchSettings({ workStart })} />
          <TimeField label={`${translate("set.workHours")} (${end})`} minutes={settings.workEnd} onChange={(workEnd) => patchSettings({ workEnd })} />
        </div>
        <WorkDays />
      </SettingsSection>

      <SettingsSection title={translate("nav.calendar")}>
        <Toggle checked={settings.hour12} onChange={(hour12) => patchSettings({ hour12 })} label={translate("set.hour12")} />
        <Toggle checked={settings.showWeekNumbers} onChange={(showWeekNumbers) => patchSettings({ showWeekNumbers })} label={translate("set.weekNumbers")} />
        <Toggle checked={settings.hideDeclined} onChange={(hideDeclined) => patchSettings({ hideDeclined })} label={translate("set.hideDeclined")} />
        <div className="set-grid">
          <Field label={translate("set.defaultCal")}>
            <select value={settings.defaultTarget || "local"} onChange={(e) => patchSettings({ defaultTarget: e.target.value })}>
              {editTargets(settings.sources).map((target) => (
                <option key={target.value} value={target.value}>
                  {target.label}
                </option>
              ))}
            </select>
          </Field>
          <Field label={translate("set.defaultDuration")}>
            <select value={settings.defaultDuration || 60} onChange={(e) => patchSettings({ defaultDuration: Number(e.target.value) })}>
              {durationChoices.map((minutes) => (
                <option key={minutes} value={minutes}>
                  {durationText(minutes)}
                </option>
              ))}
            </select>
          </Field>
          <Field label={translate("set.secondaryTz")}>
            <select value={settings.secondaryTz ?? ""} onChange={(e) => patchSettings({ secondaryTz: e.target.value === "" ? null : e.target.value })}>
              <option value="">{translate("g.none")}</option>
              {settings.clocks.map((clock) => (
                <option key={clock.id} value={clock.tz}>
                  {clock.label}
                </option>
              ))}
            </select>
          </Field>
        </div>
      </SettingsSection>

      <SettingsSection title="Windows">
        <Autostart />
        <Toggle checked={settings.globalHotkeys} onChange={changeHotkeys} label={translate("set.hotkeys")} hint={translate("set.hotkeysHint")} />
        <Toggle checked={settings.closeToTray} onChange={changeCloseToTray} label={translate("set.closeToTray")} />
        <MyEmails />
      </SettingsSection>
    </>
  );
}
