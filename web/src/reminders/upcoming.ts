// Which meeting is on now, which comes next, and which one to join.
import { HOUR, MINUTE } from "../i18n/dates";
import { countsAsBusy } from "../model/events";
import type { Event } from "../model/records";
import type { Settings } from "../store/settings";

// Per sorted list, the latest end among its first i + 1 events. It never falls,
// so the events that all ended before an instant form a prefix found by halving.
const latestEnds = new WeakMap<readonly Event[], Float64Array>();

function latestEndsOf(events: readonly Event[]): Float64Array {
  let ends = latestEnds.get(events);
  if (!ends) {
    ends = new Float64Array(events.length);
    let latest = -Infinity;
    for (let i = 0; i < events.length; i++) {
      const end = events[i]!.end;
      // An end that is not a number is never skipped.
      const bound = Number.isFinite(end) ? end : Infinity;
      if (bound > latest) latest = bound;
      ends[i] = latest;
    }
    latestEnds.set(events, ends);
  }
  return ends;
}

/** The index before which every event of the list ended before `instant`. */
export function skipEnded(events: readonly Event[], instant: number): number {
  const ends = latestEndsOf(events);
  let low = 0;
  let high = ends.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (ends[mid]! < instant) low = mid + 1;
    else high = mid;
  }
  return low;
}

export interface CurrentAndUpcoming {
  current: Event | undefined;
  upcoming: Event | undefined;
}

/**
 * Among timed events that have not ended, are not holidays or declined, and
 * either take time or carry a meeting link: the first one running and the
 * first one still to start. `events` are in start order.
 */
export function currentAndUpcoming(
  events: readonly Event[],
  now: number,
  settings: Pick<Settings, "sources">,
): CurrentAndUpcoming {
  let current: Event | undefined;
  for (let i = skipEnded(events, now); i < events.length; i++) {
    const event = events[i]!;
    if (event.allDay || event.end <= now || event.kind === "holiday" || event.myStatus === "declined") continue;
    if (!event.meetingUrl && !countsAsBusy(event, settings)) continue;
    if (event.start > now) return { current, upcoming: event };
    current ??= event;
  }
  return { current, upcoming: undefined };
}

/** How soon a meeting counts as about to start. */
export const joinSoon = 15 * MINUTE;
/** How far ahead a later meeting is still offered. */
export const joinAhead = 3 * HOUR;

/**
 * The meeting whose link to open: of those started or starting within 15
 * minutes, the one whose start is closest to now; else the next one within
 * three hours. `events` are in start order.
 */
export function nextJoinable(events: readonly Event[], now: number): Event | undefined {
  let closest: Event | undefined;
  let closestGap = Infinity;
  for (let i = skipEnded(events, now); i < events.length; i++) {
    const event = events[i]!;
    if (event.allDay || !event.meetingUrl || event.end <= now || event.myStatus === "declined") continue;
    if (event.start - now > joinSoon) {
      // Past the near ones: in start order, the first later one is the fallback.
      if (closest) return closest;
      return event.start - now < joinAhead ? event : undefined;
    }
    const gap = Math.abs(event.start - now);
    if (gap < closestGap) {
      closest = event;
      closestGap = gap;
    }
  }
  return closest;
}
