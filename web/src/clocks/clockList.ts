// The clocks the strip shows: the stored ones, one of them standing for the
// user's own zone (added when none does), west to east. React-free.
import type { Clock } from "../store/settings";
import { cityName, isValidZone, sameZone, zoneOffset } from "../zones/zones";

export interface ShownClock extends Clock {
  /** Stands for the user's own zone. */
  isLocal: boolean;
  /** Added by the strip itself, not stored. */
  auto: boolean;
}

export const autoClockId = "local";

export function clockList(clocks: readonly Clock[], now: number, localZone: string): ShownClock[] {
  // A zone the platform rejects (an old or hand-edited file) would make every
  // date formatter throw; such a clock stays stored but is not shown.
  const shown: ShownClock[] = clocks.filter((clock) => isValidZone(clock.tz)).map((clock) => ({ ...clock, isLocal: sameZone(clock.tz, localZone), auto: false }));
  if (!shown.some((clock) => clock.isLocal)) {
    // Another name for the same place: same offset now and the same city.
    const offset = zoneOffset(localZone, now);
    const city = cityName(localZone);
    const twin = shown.find((clock) => zoneOffset(clock.tz, now) === offset && cityName(clock.tz) === city);
    if (twin) twin.isLocal = true;
    else shown.push({ id: autoClockId, label: city, tz: localZone, lat: Number.NaN, lon: Number.NaN, isLocal: true, auto: true });
  }
  const offsets = new Map(shown.map((clock) => [clock, zoneOffset(clock.tz, now)]));
  // Array sort is stable: clocks of one offset keep their order.
  return shown.sort((a, b) => offsets.get(a)! - offsets.get(b)!);
}
