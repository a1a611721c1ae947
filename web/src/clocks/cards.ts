// What one clock card shows, apart from drawing. React-free.
import type { UiKey } from "../i18n/strings";
import type { Settings } from "../store/settings";
import { offsetDiffText, wallParts, zoneOffset } from "../zones/zones";

export type WorkHours = Pick<Settings, "workStart" | "workEnd" | "workDays">;

/** Whether the wall time in the zone falls in the user's working hours, applied there. */
export function isWorkingTime(instant: number, zone: string, work: WorkHours): boolean {
  const wall = wallParts(instant, zone);
  const minutes = wall.hour * 60 + wall.minute;
  return work.workDays.includes(wall.weekday) && minutes >= work.workStart && minutes < work.workEnd;
}

/** Fractional hour of the wall time in the zone. */
export function wallHour(instant: number, zone: string): number {
  const wall = wallParts(instant, zone);
  return wall.hour + wall.minute / 60;
}

const dateNumber = (instant: number, zone: string) => {
  const wall = wallParts(instant, zone);
  return Date.UTC(wall.year, wall.month - 1, wall.day);
};

/** "hoje", "amanhã" or "ontem": the zone's calendar date against the user's. */
export function clockDayKey(instant: number, zone: string, localZone: string): UiKey {
  const diff = dateNumber(instant, zone) - dateNumber(instant, localZone);
  if (diff > 0) return "clock.tomorrow";
  if (diff < 0) return "clock.yesterday";
  return "clock.today";
}

/** The zone's offset from the user's now, as "+9 h" or "−3 h 30"; empty when equal. */
export function clockOffsetText(instant: number, zone: string, localZone: string): string {
  const diff = zoneOffset(zone, instant) - zoneOffset(localZone, instant);
  return diff === 0 ? "" : offsetDiffText(diff);
}
