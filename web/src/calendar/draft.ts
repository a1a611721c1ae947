// The draft of a new event, which the editor shows when `editor` holds it.
import { atMinutes, MINUTE, nextDayStart } from "../i18n/dates";
import type { EventDraft } from "../model/records";
import type { Settings } from "../store/settings";

const halfHour = 30 * MINUTE;

export interface DraftContext {
  cursor: number;
  now: number;
  settings: Pick<Settings, "workStart" | "defaultDuration">;
  projectFilter: string | null;
  target: string;
}

export function buildNewEventDraft(context: DraftContext, start?: number, end?: number, allDay = false): EventDraft {
  let from = start;
  if (from === undefined) {
    // A future day starts at its working hours; today or a past day at the next half hour.
    from = context.cursor > context.now ? atMinutes(context.cursor, context.settings.workStart) : Math.ceil(context.now / halfHour) * halfHour;
  }
  let to = end;
  if (to === undefined) {
    to = allDay ? nextDayStart(from) : from + (context.settings.defaultDuration || 60) * MINUTE;
  }
  const draft: EventDraft = {
    title: "",
    start: from,
    end: to,
    allDay,
    target: context.target,
    location: "",
    description: "",
    attendees: "",
    addMeeting: false,
    reminder: null,
  };
  if (context.projectFilter !== null) draft.projectId = context.projectFilter;
  return draft;
}
