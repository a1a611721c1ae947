// Which meeting is on now and which one comes next.
import { countsAsBusy } from "../model/events";
import type { Event } from "../model/records";
import type { Settings } from "../store/settings";

export interface CurrentAndUpcoming {
  current: Event | undefined;
  upcoming: Event | undefined;
}

/**
 * Among timed events that have not ended, are not holidays or declined, and
 * either take time or carry a meeting link: the first one running and the
 * first one still to start, by start.
 */
export function currentAndUpcoming(events: readonly Event[], now: number, settings: Pick<Settings, "sources">): CurrentAndUpcoming {
  let current: Event | undefined;
  let upcoming: Event | undefined;
  for (const event of events) {
    if (event.allDay || event.end <= now || event.kind === "holiday" || event.myStatus === "declined") continue;
    if (!event.meetingUrl && !countsAsBusy(event, settings)) continue;
    if (event.start <= now) {
      if (!current || event.start < current.start) current = event;
    } else if (!upcoming || event.start < upcoming.start) {
      upcoming = event;
    }
  }
  return { current, upcoming };
}
