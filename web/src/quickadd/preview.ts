// What the quick-add dialog shows for a parsed line, and the draft it hands on.
import { addDays, sameDay } from "../i18n/dates";
import { durationText, formatDate, formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { EventDraft, Project } from "../model/records";
import type { QuickAddResult } from "./parse";

function capitalised(text: string): string {
  return text.charAt(0).toLocaleUpperCase() + text.slice(1);
}

const longDay: Intl.DateTimeFormatOptions = { weekday: "long", day: "numeric", month: "long" };
const dayAndMonth: Intl.DateTimeFormatOptions = { day: "numeric", month: "long" };

/** The options with the year added when the date lies outside the current year. */
function withYear(options: Intl.DateTimeFormatOptions, instant: number, now: number): Intl.DateTimeFormatOptions {
  return new Date(instant).getFullYear() === new Date(now).getFullYear() ? options : { ...options, year: "numeric" };
}

export interface WhenText {
  when: string;
  duration?: string;
}

/** The time line of the preview, first letter in upper case; a date outside the year of `now` shows its year. */
export function quickWhenText(result: Pick<QuickAddResult, "start" | "end" | "allDay">, now: number): WhenText {
  const date = (instant: number, options: Intl.DateTimeFormatOptions) => formatDate(instant, withYear(options, instant, now));
  if (result.allDay) {
    const last = addDays(result.end, -1);
    if (last <= result.start || sameDay(result.start, last)) {
      return { when: capitalised(`${date(result.start, longDay)}, ${translate("view.allDay").toLocaleLowerCase()}`) };
    }
    return { when: capitalised(`${date(result.start, dayAndMonth)} – ${date(last, dayAndMonth)}`) };
  }
  return {
    when: capitalised(`${date(result.start, longDay)}, ${formatTimeRange(result.start, result.end)}`),
    duration: durationText(Math.round((result.end - result.start) / 60_000)),
  };
}

/** The recognised project, else the project the calendar is filtered by. */
export function quickProject(result: Pick<QuickAddResult, "projectId">, projectFilter: string | null, projects: readonly Project[]): Project | undefined {
  const id = result.projectId ?? projectFilter;
  return id ? projects.find((project) => project.id === id) : undefined;
}

export function quickDraft(result: QuickAddResult, target: string, projectFilter: string | null, projects: readonly Project[]): EventDraft {
  const draft: EventDraft = {
    title: result.title,
    start: result.start,
    end: result.end,
    allDay: result.allDay,
    target,
    location: result.location ?? "",
    description: "",
    attendees: "",
    addMeeting: false,
    reminder: null,
  };
  const project = quickProject(result, projectFilter, projects);
  if (project) draft.projectId = project.id;
  return draft;
}
