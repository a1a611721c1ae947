import { X } from "lucide-react";
import { CityPicker, type PickedPlace } from "../clocks/CityPicker";
import { addClock, removeClock } from "../clocks/clockActions";
import { translate } from "../i18n/translate";
import { patchSettings } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { refreshWeather } from "../sync/syncEngine";
import { Field } from "../ui/Field";
import { IconButton } from "../ui/IconButton";
import { Segmented } from "../ui/Segmented";
import { cityName, utcOffsetText, zoneOffset } from "../zones/zones";
import { SettingsSection } from "./SettingsSection";

/** Delay between a change of the weather place or units and the forced refresh. */
const weatherRefreshDelay = 100;

function scheduleWeather(): void {
  setTimeout(() => void refreshWeather(true).catch(() => undefined), weatherRefreshDelay);
}

/** A weather place needs its coordinates; a bare zone cannot be forecast. */
function pickWeatherPlace(place: PickedPlace): void {
  if (place.lat === undefined || place.lon === undefined) return;
  patchSettings({ weather: { label: place.label, lat: place.lat, lon: place.lon, tz: place.tz } });
  scheduleWeather();
}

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
              <IconButton label={translate("clock.remove", { c: clock.label })} onClick={() => removeClock(clock.id)}>
                <X size={14} />
              </IconButton>
            </li>
          ))}
        </ul>
        <CityPicker placeholder={translate("clock.add")} onPick={(place) => void addClock(place)} />
      </SettingsSection>
      <SettingsSection title={translate("set.weatherLoc")}>
        <p>
          <strong>{weather?.label || translate("g.none")}</strong>
          {weather?.tz && <span className="muted"> {cityName(weather.tz)}</span>}
        </p>
        <CityPicker placeholder={translate("clock.addHint")} onPick={pickWeatherPlace} />
        <Field label={translate("set.units")}>
          <Segmented<"c" | "f">
            value={units}
            options={[
              { value: "c", label: "°C" },
              { value: "f", label: "°F" },
            ]}
            onChange={(value) => {
              patchSettings({ units: value });
              scheduleWeather();
            }}
          />
        </Field>
      </SettingsSection>
    </>
  );
}
