import { Bell, Plus, X } from "lucide-react";
import { useState } from "react";
import { minutesToTime, timeToMinutes } from "../i18n/dates";
import { translate } from "../i18n/translate";
import { testReminder } from "../reminders/reminderEngine";
import { patchSettings } from "../store/actions";
import type { ReminderSettings } from "../store/settings";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { Field } from "../ui/Field";
import { IconButton } from "../ui/IconButton";
import { Toggle } from "../ui/Toggle";
import { addReminderDefault, reminderChips, reminderMaxMinutes } from "./rules";
import { SettingsSection } from "./SettingsSection";

function setReminders(patch: Partial<ReminderSettings>): void {
  patchSettings((s) => ({ reminders: { ...s.reminders, ...patch } }));
}

function DefaultReminders({ defaults }: { defaults: readonly number[] }) {
  const [entry, setEntry] = useState("");
  return (
    <Field label={translate("set.remDefaults")}>
      <div className="chips">
        {reminderChips(defaults).map((minutes) => (
          <span key={minutes} className="chip rem-chip">
            {minutes === 0 ? translate("rem.now") : `${minutes} min`}
            <IconButton label={translate("set.remove")} onClick={() => setReminders({ defaults: defaults.filter((m) => m !== minutes) })}>
              <X size={12} />
            </IconButton>
          </span>
        ))}
        <form
          className="rem-add"
          onSubmit={(e) => {
            e.preventDefault();
            const next = addReminderDefault(defaults, entry);
            if (next !== defaults) setReminders({ defaults: [...next] });
            setEntry("");
          }}
        >
          <input type="number" min={0} max={reminderMaxMinutes} placeholder="min" value={entry} onChange={(e) => setEntry(e.target.value)} />
          <IconButton type="submit" label={translate("g.add")}>
            <Plus size={14} />
          </IconButton>
        </form>
      </div>
    </Field>
  );
}

export function NotificationsSettings() {
  const reminders = useClientStore((s) => s.settings.reminders);
  return (
    <SettingsSection title={translate("set.notifications")}>
      <DefaultReminders defaults={reminders.defaults} />
      <Toggle checked={reminders.useEventReminders} onChange={(useEventReminders) => setReminders({ useEventReminders })} label={translate("set.remEvent")} />
      <Toggle checked={reminders.popup} onChange={(popup) => setReminders({ popup })} label={translate("set.remPopup")} />
      <Toggle checked={reminders.toast} onChange={(toast) => setReminders({ toast })} label={translate("set.remToast")} />
      {reminders.toast && (
        <div className="set-nested">
          <Toggle checked={reminders.persistentToast} onChange={(persistentToast) => setReminders({ persistentToast })} label={translate("set.remPersistent")} />
          <Toggle checked={reminders.sound} onChange={(sound) => setReminders({ sound })} label={translate("set.remSound")} />
          <Toggle checked={reminders.allDay} onChange={(allDay) => setReminders({ allDay })} label={translate("set.remAllDay")} />
          <Toggle checked={reminders.dailyBrief} onChange={(dailyBrief) => setReminders({ dailyBrief })} label={translate("set.brief")} />
          {reminders.dailyBrief && (
            <Field label={translate("set.briefAt")}>
              <input
                type="time"
                value={minutesToTime(reminders.dailyBriefAt)}
                onChange={(e) => {
                  if (e.target.value !== "") setReminders({ dailyBriefAt: timeToMinutes(e.target.value) });
                }}
              />
            </Field>
          )}
        </div>
      )}
      <div className="set-actions">
        <Button icon={<Bell size={15} />} label={translate("set.test")} onClick={testReminder} />
      </div>
    </SettingsSection>
  );
}
