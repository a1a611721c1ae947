// What the event details panel shows, worked out from the event and the
// settings. React-free.
import type { ShownClock } from "../clocks/clockList";
import { isLocalEvent, sourceById } from "../events/drafts";
import { addDays, dateKey } from "../i18n/dates";
import { formatDate, formatTimeRange } from "../i18n/format";
import type { UiKey } from "../i18n/strings";
import { translate } from "../i18n/translate";
import { countsAsBusy } from "../model/events";
import { autoProject, eventProjectKey, seriesProjectKey } from "../model/projects";
import type { Event, Project } from "../model/records";
import type { Settings } from "../store/settings";
import { sameZone, wallParts } from "../zones/zones";

export const overlapsShown = 5;
export const autoChoice = "__auto";

/** Local events, and provider events the provider lets us change. */
export function isEditable(event: Event, settings: Pick<Settings, "sources">): boolean {
  if (isLocalEvent(event, settings)) return true;
  const kind = sourceById(settings, event.sourceId)?.kind;
  return event.canEdit === true && !!event.remoteId && (kind === "google" || kind === "microsoft");
}

/** The user's own addresses, in lower case: the settings' list and every source's. */
export function myAddresses(settings: Pick<Settings, "myEmails" | "sources">): Set<string> {
  const all = [...settings.myEmails, ...settings.sources.map((source) => source.email ?? "")];
  return new Set(all.map((address) => address.trim().toLowerCase()).filter((address) => address !== ""));
}

/** The attendees' addresses that are not the user's. */
export function guestAddresses(event: Event, settings: Pick<Settings, "myEmails" | "sources">): string[] {
  const mine = myAddresses(settings);
  return (event.attendees ?? [])
    .map((attendee) => attendee.email?.trim() ?? "")
    .filter((address) => address !== "" && !mine.has(address.toLowerCase()));
}

const statusKeys: Readonly<Record<string, UiKey>> = {
  accepted: "ev.accepted",
  declined: "ev.declined",
  tentative: "ev.tentative",
  needsAction: "ev.needsAction",
  organizer: "ev.organizerRole",
};

/** The text of an answer, or undefined for "none" and unknown answers. */
export function statusLabel(status: string | undefined): string | undefined {
  const key = status === undefined ? undefined : statusKeys[status];
  return key ? translate(key) : undefined;
}

export interface Badge {
  text: string;
  /** The status class of an answer badge ("st-accepted"…). */
  status?: string;
  recurring?: boolean;
}

export function badges(event: Event, settings: Pick<Settings, "sources">): Badge[] {
  const list: Badge[] = [];
  const holiday = event.kind === "holiday";
  if (holiday) list.push({ text: translate("ev.holiday") });
  if (event.kind === "ooo") list.push({ text: translate("ev.ooo") });
  if (event.kind === "focus") list.push({ text: translate("ev.focus") });
  const answer = statusLabel(event.myStatus);
  if (answer && !isLocalEvent(event, settings) && !event.canRespond) list.push({ text: answer, status: `st-${event.myStatus}` });
  if (event.busy === false && !holiday) list.push({ text: translate("ev.free") });
  if (event.recurring) list.push({ text: translate("ev.recurring"), recurring: true });
  return list;
}

const longDay: Intl.DateTimeFormatOptions = { weekday: "long", day: "numeric", month: "long", year: "numeric" };

/** The day line: the long date, or the first and last day of a longer all-day event. */
export function whenText(event: Event): string {
  if (!event.allDay) return formatDate(event.start, longDay);
  const last = addDays(event.end, -1);
  if (!(last > event.start) || dateKey(last) === dateKey(event.start)) return formatDate(event.start, longDay);
  return `${formatDate(event.start, { day: "numeric", month: "long" })} – ${formatDate(last, { day: "numeric", month: "long", year: "numeric" })}`;
}

export function capitalised(text: string): string {
  return text.charAt(0).toLocaleUpperCase() + text.slice(1);
}

/** The text copied and shared: title, when, location and meeting link, one a line. */
export function detailsText(event: Event): string {
  const when = event.allDay ? whenText(event) : `${whenText(event)}, ${formatTimeRange(event.start, event.end)}`;
  const lines = [
    event.title,
    capitalised(when),
    event.location ? `${translate("ev.location")}: ${event.location}` : "",
    event.meetingUrl ? `${event.meetingProvider || "Link"}: ${event.meetingUrl}` : "",
  ];
  return lines.filter((line) => line.trim() !== "").join("\n");
}

/**
 * The busy timed events that overlap this one. Not the right panel's pair
 * rule: here one meeting seen twice is the same title at the same start.
 */
export function overlapsOf(event: Event, visible: readonly Event[], settings: Pick<Settings, "sources">): Event[] {
  if (event.allDay || !countsAsBusy(event, settings)) return [];
  const found: Event[] = [];
  for (const other of visible) {
    if (other.id === event.id || other.allDay) continue;
    if (!(other.start < event.end) || !(other.end > event.start)) continue;
    if (other.title === event.title && other.start === event.start) continue;
    if (!countsAsBusy(other, settings)) continue;
    found.push(other);
    if (found.length === overlapsShown) break;
  }
  return found;
}

export interface ZoneRow {
  clock: ShownClock;
  range: string;
  /** The start falls outside the user's working days and hours in that zone. */
  offHours: boolean;
}

/** The event's times in the shown clocks other than the user's own zone. */
export function otherZoneRows(
  event: Event,
  clocks: readonly ShownClock[],
  settings: Pick<Settings, "workDays" | "workStart" | "workEnd">,
  localZone: string,
): ZoneRow[] {
  if (event.allDay) return [];
  return clocks
    .filter((clock) => !clock.isLocal && !sameZone(clock.tz, localZone))
    .map((clock) => {
      const wall = wallParts(event.start, clock.tz);
      const minute = wall.hour * 60 + wall.minute;
      const working = settings.workDays.includes(wall.weekday) && minute >= settings.workStart && minute < settings.workEnd;
      return { clock, range: formatTimeRange(event.start, event.end, clock.tz), offHours: !working };
    });
}

/** The project select's value: the event's own assignment, else its series', else automatic. */
export function projectChoice(event: Event, settings: Pick<Settings, "eventProjects">): string {
  const map = settings.eventProjects ?? {};
  const own = eventProjectKey(event.id);
  if (Object.hasOwn(map, own)) return map[own] ?? "";
  if (event.uid) {
    const series = seriesProjectKey(event.sourceId, event.uid);
    if (Object.hasOwn(map, series)) return map[series] ?? "";
  }
  return autoChoice;
}

export interface ProjectOption {
  value: string;
  label: string;
}

export function projectOptions(event: Event, projects: readonly Project[]): ProjectOption[] {
  const auto = autoProject(event, projects);
  return [
    { value: autoChoice, label: auto ? translate("ev.autoProject", { p: auto.name }) : translate("ev.autoNone") },
    { value: "", label: translate("ev.noProject") },
    ...projects
      .filter((project) => !project.archived)
      .map((project) => ({ value: project.id, label: project.client ? `${project.client}: ${project.name}` : project.name })),
  ];
}
