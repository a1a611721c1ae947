import { Copy, Target } from "lucide-react";
import { useMemo, useState } from "react";
import { copyText } from "../bridge/links";
import { eventActions } from "../events/eventActions";
import { MINUTE } from "../i18n/dates";
import { dayMonthText, durationText, formatTime, weekdayShort } from "../i18n/format";
import { translate } from "../i18n/translate";
import { findFreeSlots, type Interval } from "../model/freeSlots";
import { useVisibleEvents } from "../model/useEvents";
import { patchSettings, pushToast } from "../store/actions";
import type { AvailabilitySettings, Clock } from "../store/settings";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { Field } from "../ui/Field";
import { Toggle } from "../ui/Toggle";
import { isValidZone, localZone, sameZone, zoneLabel } from "../zones/zones";
import { availabilitySummary, availabilityText, slotKey, withoutLeftOut } from "./availabilityText";
import "./availability.css";

const dayChoices = [1, 2, 3, 5, 7, 10, 15];
const durationChoices = [15, 30, 45, 60, 90, 120, 180];
const bufferChoices = [0, 5, 10, 15, 30];
const noticeChoices = [0, 1, 2, 4, 12, 24, 48];
/** Free windows are looked for again every five minutes of the page's clock. */
const recomputeStep = 5 * 60_000;

/** The clocks' zones other than the page's own, once each, with the first clock's label. */
export function clientZones(clocks: readonly Clock[]): { tz: string; label: string }[] {
  const zones: { tz: string; label: string }[] = [];
  for (const clock of clocks) {
    if (!isValidZone(clock.tz) || sameZone(clock.tz, localZone) || zones.some((z) => sameZone(z.tz, clock.tz))) continue;
    zones.push({ tz: clock.tz, label: clock.label });
  }
  return zones;
}

function ChoiceField<T extends number>({ label, value, choices, text, onChange }: { label: string; value: T; choices: readonly T[]; text: (v: T) => string; onChange: (v: T) => void }) {
  return (
    <Field label={label}>
      <select value={String(value)} onChange={(e) => onChange(Number(e.target.value) as T)}>
        {choices.map((choice) => (
          <option key={choice} value={String(choice)}>
            {text(choice)}
          </option>
        ))}
      </select>
    </Field>
  );
}

/** Free windows of the coming working days, as a text to paste into an e-mail. */
export function AvailabilityPage() {
  const settings = useClientStore((s) => s.settings);
  const now = useClientStore((s) => s.now);
  const events = useVisibleEvents();
  const [leftOut, setLeftOut] = useState<ReadonlySet<string>>(() => new Set());
  const av = settings.availability;
  const set = (patch: Partial<AvailabilitySettings>) => patchSettings((s) => ({ availability: { ...s.availability, ...patch } }));

  const clients = clientZones(settings.clocks);
  const otherTz = av.otherTz && isValidZone(av.otherTz) ? av.otherTz : null;
  const tick = Math.floor(now / recomputeStep);
  const days = useMemo(
    () => findFreeSlots(events, settings, { from: Date.now(), days: av.days, duration: av.duration, buffer: av.buffer, minNoticeHours: av.minNoticeHours, otherTz, otherTzWorkHours: av.otherTzWorkHours }),
    // The tick stands for the page's clock in five-minute steps.
    [events, settings, av, otherTz, tick],
  );
  const kept = withoutLeftOut(days, leftOut);
  const textZones = av.zones.filter((zone) => isValidZone(zone) && !sameZone(zone, localZone));
  const labelOf = (zone: string) => zoneLabel(zone, settings.clocks);
  const text = availabilityText(kept, textZones, labelOf(localZone), labelOf);
  const anySlot = days.some((day) => day.slots.length > 0);

  const toggleSlot = (slot: Interval) => {
    const key = slotKey(slot);
    setLeftOut((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  };
  const chooseClient = (value: string) => {
    const zone = value === "" ? null : value;
    set(zone && !av.zones.includes(zone) ? { otherTz: zone, zones: [...av.zones, zone] } : { otherTz: zone });
  };
  const toggleZone = (zone: string) => set({ zones: av.zones.includes(zone) ? av.zones.filter((z) => z !== zone) : [...av.zones, zone] });

  return (
    <div className="page av-page">
      <header>
        <h1>{translate("av.title")}</h1>
        <p className="muted">{translate("av.subtitle")}</p>
      </header>

      <div className="av-controls">
        <ChoiceField label={translate("av.days")} value={av.days} choices={dayChoices} text={String} onChange={(days) => set({ days })} />
        <ChoiceField label={translate("av.duration")} value={av.duration} choices={durationChoices} text={durationText} onChange={(duration) => set({ duration })} />
        <ChoiceField
          label={translate("av.buffer")}
          value={av.buffer}
          choices={bufferChoices}
          text={(m) => (m === 0 ? translate("av.none") : durationText(m))}
          onChange={(buffer) => set({ buffer })}
        />
        <ChoiceField
          label={translate("av.notice")}
          value={av.minNoticeHours}
          choices={noticeChoices}
          text={(h) => (h === 0 ? translate("av.none") : durationText(h * 60))}
          onChange={(minNoticeHours) => set({ minNoticeHours })}
        />
        <Field label={translate("av.otherTz")}>
          <select value={otherTz ?? ""} onChange={(e) => chooseClient(e.target.value)}>
            <option value="">{translate("av.none")}</option>
            {clients.map((zone) => (
              <option key={zone.tz} value={zone.tz}>
                {zone.label}
              </option>
            ))}
          </select>
        </Field>
      </div>
      {otherTz && <Toggle label={translate("av.otherWork")} checked={av.otherTzWorkHours} onChange={(otherTzWorkHours) => set({ otherTzWorkHours })} />}
      {clients.length > 0 && (
        <div className="av-zones">
          <span className="field-label">{translate("ev.inZones")}</span>
          {clients.map((zone) => (
            <button key={zone.tz} type="button" className={av.zones.includes(zone.tz) ? "chip is-on" : "chip"} aria-pressed={av.zones.includes(zone.tz)} onClick={() => toggleZone(zone.tz)}>
              {zone.label}
            </button>
          ))}
        </div>
      )}

      <p className="av-total">{availabilitySummary(kept)}</p>
      {!anySlot ? (
        <p className="muted">{translate("av.empty")}</p>
      ) : (
        <div className="av-days">
          {days.map((day) => (
            <div key={day.day} className="av-day">
              <h3>{`${weekdayShort(day.day)} ${dayMonthText(day.day, false)}`}</h3>
              {day.slots.length === 0 && <span className="muted">—</span>}
              {day.slots.map((slot) => {
                const included = !leftOut.has(slotKey(slot));
                const minutes = Math.min(av.duration, (slot.end - slot.start) / MINUTE);
                return (
                  <div key={slotKey(slot)} className="av-slot">
                    <button
                      type="button"
                      className={included ? "av-slot-btn" : "av-slot-btn is-off"}
                      aria-pressed={included}
                      title={translate(included ? "av.exclude" : "av.include")}
                      onClick={() => toggleSlot(slot)}
                    >
                      <strong className="num">{`${formatTime(slot.start)}–${formatTime(slot.end)}`}</strong>
                      {otherTz && (
                        <span className="muted small">{`${formatTime(slot.start, otherTz)}–${formatTime(slot.end, otherTz)} ${labelOf(otherTz)}`}</span>
                      )}
                    </button>
                    <button
                      type="button"
                      className="icon-btn sm av-hold"
                      aria-label={translate("av.hold", { d: durationText(minutes) })}
                      title={translate("av.hold", { d: durationText(minutes) })}
                      onClick={() => eventActions.createFocusBlock(slot.start, Math.min(slot.end, slot.start + av.duration * MINUTE), translate("av.holdTitle"), "event")}
                    >
                      <Target size={14} />
                    </button>
                  </div>
                );
              })}
            </div>
          ))}
        </div>
      )}

      <section className="av-preview">
        <div className="av-preview-head">
          <h2>{translate("av.preview")}</h2>
          <Button
            variant="primary"
            icon={<Copy size={14} />}
            label={translate("av.copy")}
            onClick={() => copyText(text).then(() => pushToast(translate("av.copied")))}
          />
        </div>
        <pre className="av-text">{text}</pre>
      </section>
    </div>
  );
}
