import { translate } from "../i18n/translate";
import { patchSettings } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { refreshWeather } from "../sync/syncEngine";
import { Field } from "../ui/Field";
import { Segmented } from "../ui/Segmented";
import { cityName, utcOffsetText, zoneOffset } from "../zones/zones";
import { SettingsSection } from "./SettingsSection";

/** Delay between a change of the weather place or units and the forced refresh. */
const weatherRefreshDelay = 100;

function renameClock(id: string, label: string): void {
  patchSettings((s) => ({ clocks: s.clocks.map((clock) => (clock.id === id ? { ...clock, label } : clock)) }));
}

export function ClocksSettings() {
  const clocks = useClientStore((s) => s.settings.clocks);
  const weather = useClientStore((s) => s.settings.weather);
  const units = useClientStore((s) => s.settings.units);
  const now = useClientStore((s) => s.now);
  return (
    <>
      <SettingsSection title={translate("set.clocks")} hint={translate("set.clocksHelp")}>
        <ul className="clock-rows">
          {clocks.map((clock) => (
            <li key={clock.id} className="clock-row">
              <input type="text" aria-label={translate("set.rename")} value={clock.label} onChange={(e) => renameClock(clock.id, e.target.value)} />
              <span className="muted">
                {clock.tz} · {utcOffsetText(zoneOffset(clock.tz, now))}
              </span>
            </li>
          ))}
        </ul>
      </SettingsSection>
      <SettingsSection title={translate("set.weatherLoc")}>
        <p>
          <strong>{weather?.label || translate("g.none")}</strong>
          {weather?.tz && <span className="muted"> {cityName(weather.tz)}</span>}
        </p>
        <Field label={translate("set.units")}>
          <Segmented<"c" | "f">
            value={units}
            options={[
              { value: "c", label: "°C" },
              { value: "f", label: "°F" },
            ]}
            onChange={(value) => {
              patchSettings({ units: value });
              setTimeout(() => void refreshWeather(true).catch(() => undefined), weatherRefreshDelay);
            }}
          />
        </Field>
      </SettingsSection>
    </>
  );
}
