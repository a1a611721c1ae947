import { addDays, DAY, startOfDay } from "../i18n/dates";
import type { Event } from "../model/records";

/** Monday 6 May 2024, local midnight. */
export const monday = new Date(2024, 4, 6).getTime();

/** A local instant on the day `dayOffset` days after Monday 6 May 2024. */
export function at(hours: number, minutes = 0, dayOffset = 0): number {
  return new Date(2024, 4, 6 + dayOffset, hours, minutes).getTime();
}

export function ev(id: string, start: number, end: number, over: Partial<Event> = {}): Event {
  return { id, uid: id, sourceId: "local", title: id, start, end, allDay: false, ...over };
}

export function allDay(id: string, fromOffset: number, days: number, over: Partial<Event> = {}): Event {
  const start = addDays(monday, fromOffset);
  return ev(id, start, addDays(start, days), { allDay: true, ...over });
}

/** The first day of 2024 whose length is `hours` hours in the running zone (a clock change). */
export function dayOfLength(hours: number): number {
  for (let d = new Date(2024, 0, 1).getTime(); d < new Date(2025, 0, 1).getTime(); d = addDays(d, 1)) {
    if (addDays(d, 1) - d === hours * (DAY / 24)) return startOfDay(d);
  }
  throw new Error(`no day of ${hours} hours in this zone`);
}
