// The agenda's days: the events of each of the next 45 days. React-free.
import { MINUTE, nextDayStart, startOfDay } from "../i18n/dates";
import type { Event } from "../model/records";

export const agendaLength = 45;

export interface AgendaDay {
  day: number;
  events: Event[];
}

function allDayFirst(a: Event, b: Event): number {
  return Number(b.allDay) - Number(a.allDay) || a.start - b.start;
}

/**
 * The days from the cursor's that have events, each with the events that touch
 * it. A timed event from an earlier day that ends less than a minute after this
 * day's midnight is left out: an overnight meeting ending at 00:00:30 belongs
 * to its first day only.
 */
export function agendaDays(events: readonly Event[], cursor: number, length = agendaLength): AgendaDay[] {
  const bounds: number[] = [startOfDay(cursor)];
  for (let i = 0; i < length; i++) bounds.push(nextDayStart(bounds[i]!));
  const rangeStart = bounds[0]!;
  const rangeEnd = bounds[length]!;
  const lists: Event[][] = Array.from({ length }, () => []);
  for (const event of events) {
    if (!(event.start < rangeEnd) || !(event.end > rangeStart)) continue;
    // The first day the event can touch, found by bisection over the day starts.
    let lo = 0;
    let hi = length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (bounds[mid]! <= event.start) lo = mid;
      else hi = mid - 1;
    }
    for (let i = lo; i < length && bounds[i]! < event.end; i++) {
      const dayStart = bounds[i]!;
      if (!(event.start < bounds[i + 1]!) || !(event.end > dayStart)) continue;
      if (!event.allDay && event.start < dayStart && event.end < dayStart + MINUTE) continue;
      lists[i]!.push(event);
    }
  }
  const result: AgendaDay[] = [];
  for (let i = 0; i < length; i++) {
    const list = lists[i]!;
    if (list.length > 0) result.push({ day: bounds[i]!, events: list.sort(allDayFirst) });
  }
  return result;
}
