// Adding and removing world clocks, with their notices.
import { translate } from "../i18n/translate";
import { randomId } from "../model/text";
import { pushToast as storePushToast } from "../store/actions";
import { clientStore, type ClientStoreApi } from "../store/clientStore";
import type { Clock } from "../store/settings";
import { refreshWeather } from "../sync/syncEngine";
import { sameZone } from "../zones/zones";

/** A place picked for a clock; a bare zone has no coordinates. */
export interface ClockPlace {
  label: string;
  tz: string;
  lat?: number;
  lon?: number;
}

export interface ClockActionDeps {
  store: ClientStoreApi;
  pushToast: typeof storePushToast;
  /** Fetches the forecast and the clocks' weather; absent, nothing is fetched. */
  refreshWeather?: (forced: boolean) => Promise<unknown>;
}

/** Time for the settings write to land before the weather asks for the new clock. */
export const weatherDelay = 100;

export function createClockActions({ store, pushToast, refreshWeather }: ClockActionDeps) {
  const clocks = () => store.getState().settings.clocks;
  const setClocks = (next: Clock[]) => store.setState((state) => ({ settings: { ...state.settings, clocks: next } }));

  /** Appends a clock unless one with the same zone and label (any case) is there; answers whether it was added. */
  function addClock(place: ClockPlace): boolean {
    const label = place.label.toLocaleLowerCase();
    if (clocks().some((clock) => sameZone(clock.tz, place.tz) && clock.label.toLocaleLowerCase() === label)) {
      pushToast(translate("clock.exists", { c: place.label }));
      return false;
    }
    const clock = { id: randomId("c"), label: place.label, tz: place.tz } as Clock;
    if (place.lat !== undefined && place.lon !== undefined) {
      clock.lat = place.lat;
      clock.lon = place.lon;
    }
    setClocks([...clocks(), clock]);
    if (refreshWeather) setTimeout(() => void refreshWeather(true).catch(() => undefined), weatherDelay);
    pushToast(translate("clock.added", { c: place.label }));
    return true;
  }

  /** Removes a clock; "Anular" puts it back where it was unless its id came back meanwhile. */
  function removeClock(id: string): void {
    const list = clocks();
    const at = list.findIndex((clock) => clock.id === id);
    if (at < 0) return;
    const removed = list[at]!;
    setClocks(list.filter((clock) => clock.id !== id));
    pushToast(translate("clock.removed", { c: removed.label }), "info", {
      label: translate("g.undo"),
      run: () => {
        const now = clocks();
        if (now.some((clock) => clock.id === id)) return;
        const next = [...now];
        next.splice(Math.min(at, next.length), 0, removed);
        setClocks(next);
      },
    });
  }

  return { addClock, removeClock };
}

export type ClockActions = ReturnType<typeof createClockActions>;

export const { addClock, removeClock } = createClockActions({ store: clientStore, pushToast: storePushToast, refreshWeather });
