// Google Calendar API v3 and the Gmail inbox label, through the host's API proxy.
import { fetchApiJson } from "../bridge/fetch";
import { buildRrule, normaliseRecurrence } from "../events/recurrence";
import { dateKey } from "../i18n/dates";
import type { ProviderAdapter } from "../model/adapters";
import { linkLabel, type MeetingLink } from "../model/meetingLinks";
import type { Attendee, Event, EventDraft, RsvpAnswer, Source, SourceCalendar } from "../model/records";
import { htmlToText } from "../model/text";
import { localZone } from "../zones/zones";
import { allDaySpan, draftChanges, draftTexts, isoUtc, record, records, text, textMeetingLink, type Json } from "./common";
import { gmailInboxLabel, googleCalendarBase } from "./config";
import { guestList, guestsChanged } from "./guests";
import { firstCount } from "./unread";

const defaultColor = "#4F6BED";
const eventPageLimit = 20;

const statusWords: ReadonlySet<string> = new Set(["accepted", "declined", "tentative", "needsAction"]);

function responseStatus(value: unknown): Attendee["status"] {
  return typeof value === "string" && statusWords.has(value) ? value : undefined;
}

function popupMinutes(list: unknown): number[] {
  return records(list)
    .filter((entry) => entry.method === "popup" && typeof entry.minutes === "number")
    .map((entry) => entry.minutes as number);
}

function eventsPath(calendarId: string): string {
  return `${googleCalendarBase}/calendars/${encodeURIComponent(calendarId)}/events`;
}

function eventPath(calendarId: string, eventId: string): string {
  return `${eventsPath(calendarId)}/${encodeURIComponent(eventId)}`;
}

function withQuery(url: string, query: Record<string, string>): string {
  return `${url}?${new URLSearchParams(query)}`;
}

function meetingLink(item: Json, location: string | undefined, description: string | undefined): MeetingLink | undefined {
  const conference = record(item.conferenceData);
  const video = records(conference.entryPoints).find((entry) => entry.entryPointType === "video" && text(entry.uri));
  if (video) {
    const url = video.uri as string;
    return { url, provider: text(record(conference.conferenceSolution).name) || linkLabel(url) };
  }
  const hangout = text(item.hangoutLink);
  if (hangout) return { url: hangout, provider: "Google Meet" };
  return textMeetingLink(location, description);
}

const readOnlyTypes: ReadonlySet<string> = new Set(["birthday", "fromGmail"]);

/** The event of one item of an events list, or nothing for items that are not shown. */
export function mapGoogleEvent(item: Json, source: Pick<Source, "id">, calendar: SourceCalendar): Event | undefined {
  if (item.status === "cancelled" || item.eventType === "workingLocation") return undefined;
  const id = String(item.id ?? "");
  const start = record(item.start);
  const end = record(item.end);
  const organizer = record(item.organizer);
  const rawAttendees = records(item.attendees);
  const self = rawAttendees.find((attendee) => attendee.self === true);
  const organises = organizer.self === true;
  const location = text(item.location) || undefined;
  const description = htmlToText(text(item.description)) || undefined;
  const meeting = meetingLink(item, location, description);

  const startDate = text(start.date);
  let times: Pick<Event, "start" | "end" | "allDay" | "startDate" | "endDate">;
  if (startDate) {
    times = { allDay: true, ...allDaySpan(startDate, text(end.date)) };
  } else {
    const from = Date.parse(text(start.dateTime) ?? "");
    const to = text(end.dateTime);
    times = { allDay: false, start: from, end: to ? Date.parse(to) : from };
  }

  const reminderSettings = record(item.reminders);
  const reminders = reminderSettings.useDefault === true ? (calendar.defaultReminders ?? []) : popupMinutes(reminderSettings.overrides);

  const readOnly = readOnlyTypes.has(String(item.eventType)) || item.locked === true;
  const calendarWritable = calendar.canEdit !== false;
  const kind = item.eventType === "outOfOffice" ? "ooo" : item.eventType === "focusTime" ? "focus" : "event";

  return {
    id: `${source.id}:${calendar.id}:${id}`,
    uid: text(item.recurringEventId) || text(item.iCalUID) || id,
    sourceId: source.id,
    calendarId: calendar.id,
    title: text(item.summary) ?? "",
    ...times,
    location,
    description,
    meetingUrl: meeting?.url,
    meetingProvider: meeting?.provider,
    webLink: text(item.htmlLink),
    organizer: text(organizer.displayName) || text(organizer.email) || undefined,
    attendees: rawAttendees
      .filter((attendee) => attendee.resource !== true)
      .map((attendee) => ({
        email: text(attendee.email),
        name: text(attendee.displayName),
        status: responseStatus(attendee.responseStatus),
        organizer: attendee.organizer === true,
      })),
    status: item.status === "tentative" ? "tentative" : "confirmed",
    myStatus: organises && (!self || self.organizer === true) ? "organizer" : responseStatus(self?.responseStatus),
    busy: item.transparency !== "transparent",
    reminders: reminders.length > 0 ? reminders : undefined,
    recurring: !!text(item.recurringEventId),
    kind,
    remoteId: id,
    canEdit: calendarWritable && !readOnly && (organises || item.guestsCanModify === true || rawAttendees.length === 0),
    canRespond: !!self && !organises && calendarWritable,
  };
}

/** Start and end of a draft as Google writes them. */
export function googleTimes(draft: Pick<EventDraft, "start" | "end" | "allDay">): { start: Json; end: Json } {
  if (draft.allDay) return { start: { date: dateKey(draft.start) }, end: { date: dateKey(draft.end) } };
  return {
    start: { dateTime: isoUtc(draft.start), timeZone: localZone },
    end: { dateTime: isoUtc(draft.end), timeZone: localZone },
  };
}

function reminders(draft: Pick<EventDraft, "reminder">): Json {
  if (draft.reminder === null || draft.reminder === undefined) return { useDefault: true };
  return { useDefault: false, overrides: [{ method: "popup", minutes: draft.reminder }] };
}

function meetRequest(): Json {
  return { createRequest: { requestId: crypto.randomUUID(), conferenceSolutionKey: { type: "hangoutsMeet" } } };
}

function createBody(draft: EventDraft, guests: readonly string[]): Json {
  const { title, location, description } = draftTexts(draft);
  const body: Json = { summary: title };
  if (location) body.location = location;
  if (description) body.description = description;
  Object.assign(body, googleTimes(draft), { reminders: reminders(draft) });
  if (guests.length > 0) body.attendees = guests.map((email) => ({ email }));
  if (draft.addMeeting) body.conferenceData = meetRequest();
  const rule = normaliseRecurrence(draft.repeat);
  if (rule) body.recurrence = [`RRULE:${buildRrule(rule, draft.start)}`];
  return body;
}

/** Today's attendees that stay (self, organiser, rooms, those still listed), then the new addresses. */
function mergedAttendees(current: readonly Json[], guests: readonly string[]): Json[] {
  const wanted = new Set(guests);
  const kept = current.filter(
    (attendee) =>
      attendee.self === true ||
      attendee.organizer === true ||
      attendee.resource === true ||
      wanted.has((text(attendee.email) ?? "").toLowerCase()),
  );
  const present = new Set(kept.map((attendee) => (text(attendee.email) ?? "").toLowerCase()));
  return [...kept, ...guests.filter((email) => !present.has(email)).map((email) => ({ email }))];
}

async function listCalendars(accountId: string, known: readonly SourceCalendar[]): Promise<SourceCalendar[]> {
  const byId = new Map(known.map((calendar) => [calendar.id, calendar]));
  const calendars: SourceCalendar[] = [];
  let pageToken: string | undefined;
  do {
    const query: Record<string, string> = { maxResults: "250" };
    if (pageToken) query.pageToken = pageToken;
    const page = record(await fetchApiJson(accountId, withQuery(`${googleCalendarBase}/users/me/calendarList`, query)));
    for (const item of records(page.items)) {
      const id = String(item.id ?? "");
      const mine = byId.get(id);
      calendars.push({
        id,
        name: text(item.summaryOverride) || text(item.summary) || "",
        color: mine?.color ?? (text(item.backgroundColor) || defaultColor),
        enabled: mine?.enabled ?? (item.primary === true || item.selected === true),
        canEdit: item.accessRole === "owner" || item.accessRole === "writer",
        primary: item.primary === true,
        defaultReminders: popupMinutes(item.defaultReminders),
      });
    }
    pageToken = text(page.nextPageToken) || undefined;
  } while (pageToken);
  return calendars;
}

async function listEvents(accountId: string, source: Source, calendar: SourceCalendar, from: number, to: number): Promise<Event[]> {
  const events: Event[] = [];
  let pageToken: string | undefined;
  for (let page = 0; page < eventPageLimit; page++) {
    const query: Record<string, string> = {
      timeMin: isoUtc(from),
      timeMax: isoUtc(to),
      singleEvents: "true",
      orderBy: "startTime",
      maxResults: "2500",
      showDeleted: "false",
    };
    if (pageToken) query.pageToken = pageToken;
    const answer = record(await fetchApiJson(accountId, withQuery(eventsPath(calendar.id), query)));
    for (const item of records(answer.items)) {
      const event = mapGoogleEvent(item, source, calendar);
      if (event) events.push(event);
    }
    pageToken = text(answer.nextPageToken) || undefined;
    if (!pageToken) break;
  }
  return events;
}

async function unreadCount(accountId: string): Promise<number | null> {
  try {
    const label = record(await fetchApiJson(accountId, gmailInboxLabel));
    return firstCount(label.threadsUnread, label.messagesUnread);
  } catch {
    return null;
  }
}

async function createEvent(accountId: string, calendarId: string, draft: EventDraft): Promise<string> {
  const guests = guestList(draft.attendees);
  const url = withQuery(eventsPath(calendarId), { conferenceDataVersion: "1", sendUpdates: guests.length > 0 ? "all" : "none" });
  const created = record(await fetchApiJson(accountId, url, { method: "POST", body: createBody(draft, guests) }));
  return text(created.iCalUID) || String(created.id ?? "");
}

async function updateEvent(accountId: string, calendarId: string, eventId: string, draft: EventDraft): Promise<void> {
  const { title, location, description, changed, originalAttendees } = draftChanges(draft);
  const path = eventPath(calendarId, eventId);
  const body: Json = {};
  if (changed.title) body.summary = title;
  if (changed.location) body.location = location;
  if (changed.description) body.description = description;
  if (changed.times) {
    const { start, end } = googleTimes(draft);
    const other = draft.allDay ? { dateTime: null, timeZone: null } : { date: null };
    body.start = { ...start, ...other };
    body.end = { ...end, ...other };
  }
  if (changed.reminder) body.reminders = reminders(draft);
  const guests = guestList(draft.attendees);
  const hadGuests = guestList(originalAttendees).length > 0;
  const guestChange = guestsChanged(guests, guestList(originalAttendees));
  if (guestChange) {
    const current = record(await fetchApiJson(accountId, path));
    body.attendees = mergedAttendees(records(current.attendees), guests);
  }
  if (draft.addMeeting) body.conferenceData = meetRequest();
  if (Object.keys(body).length === 0) return;
  const notify = hadGuests || (guestChange && guests.length > 0);
  const url = withQuery(path, { conferenceDataVersion: "1", sendUpdates: notify ? "all" : "none" });
  await fetchApiJson(accountId, url, { method: "PATCH", body });
}

async function removeEvent(accountId: string, calendarId: string, eventId: string, notify: boolean): Promise<void> {
  await fetchApiJson(accountId, withQuery(eventPath(calendarId, eventId), { sendUpdates: notify ? "all" : "none" }), {
    method: "DELETE",
  });
}

async function respond(accountId: string, calendarId: string, eventId: string, answer: RsvpAnswer): Promise<void> {
  const path = eventPath(calendarId, eventId);
  const current = records(record(await fetchApiJson(accountId, path)).attendees);
  if (!current.some((attendee) => attendee.self === true)) throw new Error("Não é convidado deste evento");
  const attendees = current.map((attendee) => (attendee.self === true ? { ...attendee, responseStatus: answer } : attendee));
  await fetchApiJson(accountId, withQuery(path, { sendUpdates: "all" }), { method: "PATCH", body: { attendees } });
}

export const googleAdapter: ProviderAdapter = {
  listCalendars,
  listEvents,
  unreadCount,
  createEvent,
  updateEvent,
  removeEvent,
  respond,
};
