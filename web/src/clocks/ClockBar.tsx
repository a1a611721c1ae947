import { Plus, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { formatTime } from "../i18n/format";
import { translate } from "../i18n/translate";
import { setPage } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { contrastText } from "../model/colors";
import { useOverlay } from "../ui/useOverlay";
import { skyColor, skyGradient } from "../zones/sky";
import { localZone } from "../zones/zones";
import { clockDayKey, clockOffsetText, isWorkingTime, wallHour } from "./cards";
import { addClock, removeClock } from "./clockActions";
import { clockList, type ShownClock } from "./clockList";
import { CityPicker } from "./CityPicker";
import { ClockWeatherLine } from "./ClockWeatherLine";
import "./clocks.css";

function ClockCard({ clock, now, dark }: { clock: ShownClock; now: number; dark: boolean }) {
  const settings = useClientStore((s) => s.settings);
  const weather = useClientStore((s) => s.clockWeather[clock.id]);
  const hour = wallHour(now, clock.tz);
  const working = isWorkingTime(now, clock.tz, settings);
  const offset = clockOffsetText(now, clock.tz, localZone);
  const day = translate(clockDayKey(now, clock.tz, localZone));
  return (
    <div
      className="clock"
      title={`${clock.label} (${clock.tz})`}
      style={{ background: skyGradient(hour, dark), color: contrastText(skyColor(hour, dark)) }}
    >
      <div className="clock-top">
        <span className="clock-label">{clock.label}</span>
        {clock.isLocal && <span className="clock-here">{translate("clock.here")}</span>}
        <span
          className={working ? "clock-work --ok" : "clock-work"}
          title={translate(working ? "clock.working" : "clock.offHours")}
          aria-label={translate(working ? "clock.working" : "clock.offHours")}
        />
      </div>
      <div className="clock-time num">{formatTime(now, clock.tz)}</div>
      <div className="clock-day">
        <span>{offset ? `${day}, ${offset}` : day}</span>
        {weather && <ClockWeatherLine weather={weather} />}
      </div>
      {!clock.auto && (
        <button
          type="button"
          className="clock-remove"
          aria-label={translate("clock.remove", { c: clock.label })}
          title={translate("clock.remove", { c: clock.label })}
          onClick={() => removeClock(clock.id)}
        >
          <X size={12} />
        </button>
      )}
    </div>
  );
}

function AddPopover({ close, addButton }: { close: () => void; addButton: React.RefObject<HTMLButtonElement | null> }) {
  const box = useRef<HTMLDivElement>(null);
  useOverlay(close);
  useEffect(() => {
    function outside(event: MouseEvent): void {
      const target = event.target as Node;
      if (box.current?.contains(target) || addButton.current?.contains(target)) return;
      close();
    }
    window.addEventListener("mousedown", outside, true);
    return () => window.removeEventListener("mousedown", outside, true);
  }, [close, addButton]);
  return (
    <div className="clock-pop" ref={box} role="dialog" aria-label={translate("clock.add")}>
      <div className="clock-pop-title">{translate("clock.add")}</div>
      <CityPicker autoFocus placeholder={translate("clock.addHint")} onPick={(place) => addClock(place) && close()} />
      <p className="help">{translate("clock.addHelp")}</p>
    </div>
  );
}

/** The world clocks across the top of the content area. */
export function ClockBar({ dark }: { dark: boolean }) {
  const clocks = useClientStore((s) => s.settings.clocks);
  const now = useClientStore((s) => s.now);
  const shown = useMemo(() => clockList(clocks, now, localZone), [clocks, now]);
  const [adding, setAdding] = useState(false);
  const addButton = useRef<HTMLButtonElement>(null);
  const close = useMemo(() => () => setAdding(false), []);
  return (
    <div className="clock-wrap">
      <div
        className="clock-bar"
        role="region"
        aria-label={translate("set.clocks")}
        onDoubleClick={(e) => {
          if (!(e.target as HTMLElement).closest("button")) setPage("planner");
        }}
      >
        {shown.map((clock) => (
          <ClockCard key={clock.id} clock={clock} now={now} dark={dark} />
        ))}
        <button
          ref={addButton}
          type="button"
          className={adding ? "clock-add is-on" : "clock-add"}
          aria-label={translate("clock.add")}
          title={translate("clock.add")}
          aria-expanded={adding}
          onClick={() => setAdding(!adding)}
        >
          <Plus size={16} />
        </button>
      </div>
      {adding && <AddPopover close={close} addButton={addButton} />}
    </div>
  );
}
