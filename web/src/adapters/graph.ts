// Microsoft Graph v1.0 calendars, events and the inbox count, through the host's API proxy.
import { fetchApiJson } from "../bridge/fetch";
import { buildGraphRecurrence, normaliseRecurrence } from "../events/recurrence";
import { dateKey, minutesOfDay, minutesToTime } from "../i18n/dates";
import type { ProviderAdapter } from "../model/adapters";
import { isHexColor, paletteColor } from "../model/colors";
import { linkLabel, type MeetingLink } from "../model/meetingLinks";
import type { Attendee, Event, EventDraft, MyStatus, RsvpAnswer, Source, SourceCalendar } from "../model/records";
import { fnvHash, tidyText } from "../model/text";
import { windowsZoneName } from "../zones/zones";
import { allDaySpan, draftChanges, draftTexts, isoUtc, record, records, text, textMeetingLink, type Json } from "./common";
import { graphBase } from "./config";
import { guestList, guestsChanged } from "./guests";
import { firstCount } from "./unread";

const requestLimit = 40;

/** Graph's named calendar colours. */
export const graphColors: Readonly<Record<string, string>> = {
  lightBlue: "#3A93C9",
  lightGreen: "#2E9E5B",
  lightOrange: "#E07A2E",
  lightGray: "#5B7083",
  lightYellow: "#C88A12",
  lightTeal: "#0F8B8D",
  lightPink: "#B4589E",
  lightBrown: "#8C6D4F",
  lightRed: "#D9534F",
};

export const graphEventFields = [
  "id", "iCalUId", "seriesMasterId", "subject", "body", "bodyPreview", "start", "end", "isAllDay", "isCancelled",
  "location", "onlineMeeting", "onlineMeetingUrl", "organizer", "attendees", "showAs", "responseStatus", "webLink",
  "isReminderOn", "reminderMinutesBeforeStart", "categories", "type", "isOrganizer", "responseRequested",
] as const;

// Every time then arrives in UTC, and bodies as plain text.
const preferHeader = { Prefer: 'outlook.timezone="UTC", outlook.body-content-type="text"' };

const responseWords: Readonly<Record<string, MyStatus>> = {
  organizer: "organizer",
  accepted: "accepted",
  declined: "declined",
  tentativelyAccepted: "tentative",
  notResponded: "needsAction",
  none: "none",
};

function responseStatus(value: unknown): MyStatus | undefined {
  return typeof value === "string" && Object.hasOwn(responseWords, value) ? responseWords[value] : undefined;
}

function withQuery(url: string, query: Record<string, string>): string {
  return `${url}?${new URLSearchParams(query)}`;
}

function eventPath(calendarId: string, eventId: string): string {
  return `${graphBase}/me/calendars/${encodeURIComponent(calendarId)}/events/${encodeURIComponent(eventId)}`;
}

/** An instant of a zone-less UTC time text; fractional seconds are dropped. */
export function graphInstant(value: string): number {
  if (value.endsWith("Z")) return Date.parse(value);
  return Date.parse(`${value.replace(/\.\d*$/, "")}Z`);
}

/**
 * The date of an all-day bound stored as a UTC instant. The instant is the local
 * midnight of the zone it was made in: from noon UTC on, that is the next day.
 */
export function graphDate(value: string): string {
  const d = new Date(graphInstant(value));
  if (d.getUTCHours() >= 12) d.setUTCDate(d.getUTCDate() + 1);
  return d.toISOString().slice(0, 10);
}

function meetingLink(item: Json, location: string | undefined, description: string | undefined): MeetingLink | undefined {
  const url = text(record(item.onlineMeeting).joinUrl) || text(item.onlineMeetingUrl);
  if (url) return { url, provider: linkLabel(url) };
  return textMeetingLink(location, description);
}

/** The event of one calendar-view item, or nothing for cancelled ones. */
export function mapGraphEvent(item: Json, source: Pick<Source, "id">, calendar: SourceCalendar): Event | undefined {
  if (item.isCancelled === true) return undefined;
  const id = String(item.id ?? "");
  const startText = text(record(item.start).dateTime) ?? "";
  const endText = text(record(item.end).dateTime) ?? startText;
  const allDay = item.isAllDay === true;
  const times = allDay
    ? allDaySpan(graphDate(startText), graphDate(endText))
    : { start: graphInstant(startText), end: graphInstant(endText) };
  const location = text(record(item.location).displayName) || undefined;
  const description = tidyText(text(record(item.body).content) ?? "") || tidyText(text(item.bodyPreview) ?? "") || undefined;
  const meeting = meetingLink(item, location, description);
  const organizer = record(record(item.organizer).emailAddress);
  const showAs = text(item.showAs) ?? "busy";
  const categories = Array.isArray(item.categories) ? item.categories.filter((entry): entry is string => typeof entry === "string") : [];
  const minutes = item.reminderMinutesBeforeStart;
  const calendarWritable = calendar.canEdit !== false;

  return {
    id: `${source.id}:${fnvHash(calendar.id)}:${fnvHash(id)}`,
    uid: text(item.seriesMasterId) || text(item.iCalUId) || id,
    sourceId: source.id,
    calendarId: calendar.id,
    title: text(item.subject) ?? "",
    allDay,
    ...times,
    location,
    description,
    meetingUrl: meeting?.url,
    meetingProvider: meeting?.provider,
    webLink: text(item.webLink),
    organizer: text(organizer.name) || text(organizer.address) || undefined,
    attendees: records(item.attendees)
      .filter((attendee) => attendee.type !== "resource")
      .map((attendee): Attendee => {
        const address = record(attendee.emailAddress);
        return { name: text(address.name), email: text(address.address), status: responseStatus(record(attendee.status).response) };
      }),
    status: showAs === "tentative" ? "tentative" : "confirmed",
    myStatus: responseStatus(record(item.responseStatus).response),
    busy: showAs !== "free" && showAs !== "workingElsewhere",
    reminders: item.isReminderOn === true && typeof minutes === "number" ? [minutes] : undefined,
    recurring: !!text(item.seriesMasterId),
    categories: categories.length > 0 ? categories : undefined,
    kind: showAs === "oof" ? "ooo" : "event",
    remoteId: id,
    canEdit: calendarWritable && item.isOrganizer !== false,
    canRespond: calendarWritable && item.isOrganizer === false && item.responseRequested !== false,
  };
}

function localWallTime(instant: number): string {
  return `${dateKey(instant)}T${minutesToTime(minutesOfDay(instant))}:00`;
}

/** Start, end and all-day flag of a draft as Graph writes them. */
export function graphTimes(draft: Pick<EventDraft, "start" | "end" | "allDay">): { start: Json; end: Json; isAllDay: boolean } {
  if (draft.allDay) {
    const timeZone = windowsZoneName();
    return {
      start: { dateTime: `${dateKey(draft.start)}T00:00:00`, timeZone },
      end: { dateTime: `${dateKey(draft.end)}T00:00:00`, timeZone },
      isAllDay: true,
    };
  }
  const utc = (instant: number) => ({ dateTime: isoUtc(instant).slice(0, -1), timeZone: "UTC" });
  return { start: utc(draft.start), end: utc(draft.end), isAllDay: false };
}

const onlineMeeting = { isOnlineMeeting: true, onlineMeetingProvider: "teamsForBusiness" };

function reminderFields(draft: Pick<EventDraft, "reminder">): Json {
  const on = draft.reminder !== null && draft.reminder !== undefined;
  return { isReminderOn: on, reminderMinutesBeforeStart: on ? draft.reminder : 0 };
}

function createBody(draft: EventDraft): Json {
  const { title, location, description } = draftTexts(draft);
  const body: Json = { subject: title, body: { contentType: "text", content: description }, ...graphTimes(draft) };
  if (location) body.location = { displayName: location };
  Object.assign(body, reminderFields(draft));
  body.attendees = guestList(draft.attendees).map((address) => ({ emailAddress: { address }, type: "required" }));
  if (draft.addMeeting) Object.assign(body, onlineMeeting);
  const rule = normaliseRecurrence(draft.repeat);
  if (rule) {
    const zone = windowsZoneName();
    body.recurrence = buildGraphRecurrence(rule, draft.start, zone);
    // A series repeats on the wall clock of its zone, so its times are given there.
    if (!draft.allDay) {
      body.start = { dateTime: localWallTime(draft.start), timeZone: zone };
      body.end = { dateTime: localWallTime(draft.end), timeZone: zone };
    }
  }
  return body;
}

/** Rooms and the guests still listed, as they are today, then the new addresses. */
function mergedAttendees(current: readonly Json[], guests: readonly string[]): Json[] {
  const wanted = new Set(guests);
  const kept = current.filter(
    (attendee) => attendee.type === "resource" || wanted.has((text(record(attendee.emailAddress).address) ?? "").toLowerCase()),
  );
  const present = new Set(kept.map((attendee) => (text(record(attendee.emailAddress).address) ?? "").toLowerCase()));
  return [
    ...kept.map((attendee) => {
      const entry: Json = { emailAddress: attendee.emailAddress, type: text(attendee.type) || "required" };
      if (attendee.status !== undefined && attendee.status !== null) entry.status = attendee.status;
      return entry;
    }),
    ...guests.filter((address) => !present.has(address)).map((address) => ({ emailAddress: { address }, type: "required" })),
  ];
}

async function listCalendars(accountId: string, known: readonly SourceCalendar[]): Promise<SourceCalendar[]> {
  const byId = new Map(known.map((calendar) => [calendar.id, calendar]));
  const url = withQuery(`${graphBase}/me/calendars`, { $top: "100", $select: "id,name,hexColor,color,isDefaultCalendar,canEdit" });
  const answer = record(await fetchApiJson(accountId, url));
  return records(answer.value).map((item, position) => {
    const id = String(item.id ?? "");
    const mine = byId.get(id);
    const hex = text(item.hexColor) ?? "";
    const named = text(item.color);
    const color = isHexColor(hex) ? hex : named && Object.hasOwn(graphColors, named) ? graphColors[named] : paletteColor(position);
    return {
      id,
      name: text(item.name) ?? "",
      color: mine?.color ?? color,
      enabled: mine?.enabled ?? item.isDefaultCalendar === true,
      canEdit: item.canEdit !== false,
      primary: item.isDefaultCalendar === true,
    };
  });
}

async function listEvents(accountId: string, source: Source, calendar: SourceCalendar, from: number, to: number): Promise<Event[]> {
  const events: Event[] = [];
  let url: string | undefined = withQuery(`${graphBase}/me/calendars/${encodeURIComponent(calendar.id)}/calendarView`, {
    startDateTime: isoUtc(from),
    endDateTime: isoUtc(to),
    $top: "250",
    $select: graphEventFields.join(","),
  });
  for (let request = 0; url && request < requestLimit; request++) {
    const page = record(await fetchApiJson(accountId, url, { headers: preferHeader }));
    for (const item of records(page.value)) {
      const event = mapGraphEvent(item, source, calendar);
      if (event) events.push(event);
    }
    url = text(page["@odata.nextLink"]) || undefined;
  }
  return events;
}

async function unreadCount(accountId: string): Promise<number | null> {
  try {
    const inbox = record(await fetchApiJson(accountId, withQuery(`${graphBase}/me/mailFolders/inbox`, { $select: "unreadItemCount" })));
    return firstCount(inbox.unreadItemCount);
  } catch {
    return null;
  }
}

async function createEvent(accountId: string, calendarId: string, draft: EventDraft): Promise<string> {
  const url = `${graphBase}/me/calendars/${encodeURIComponent(calendarId)}/events`;
  const created = record(await fetchApiJson(accountId, url, { method: "POST", body: createBody(draft) }));
  return text(created.iCalUId) || String(created.id ?? "");
}

async function updateEvent(accountId: string, calendarId: string, eventId: string, draft: EventDraft): Promise<void> {
  const { title, location, description, changed, originalAttendees } = draftChanges(draft);
  const path = eventPath(calendarId, eventId);
  const body: Json = {};
  if (changed.title) body.subject = title;
  if (changed.location) body.location = { displayName: location };
  if (changed.description) body.body = { contentType: "text", content: description };
  if (changed.times) Object.assign(body, graphTimes(draft));
  if (changed.reminder) Object.assign(body, reminderFields(draft));
  const guests = guestList(draft.attendees);
  if (guestsChanged(guests, guestList(originalAttendees))) {
    const current = record(await fetchApiJson(accountId, withQuery(path, { $select: "attendees" })));
    body.attendees = mergedAttendees(records(current.attendees), guests);
  }
  if (draft.addMeeting) Object.assign(body, onlineMeeting);
  if (Object.keys(body).length === 0) return;
  await fetchApiJson(accountId, path, { method: "PATCH", body });
}

async function removeEvent(accountId: string, calendarId: string, eventId: string): Promise<void> {
  await fetchApiJson(accountId, eventPath(calendarId, eventId), { method: "DELETE" });
}

const answerActions: Readonly<Record<RsvpAnswer, string>> = {
  accepted: "accept",
  tentative: "tentativelyAccept",
  declined: "decline",
};

async function respond(accountId: string, calendarId: string, eventId: string, answer: RsvpAnswer): Promise<void> {
  await fetchApiJson(accountId, `${eventPath(calendarId, eventId)}/${answerActions[answer]}`, {
    method: "POST",
    body: { sendResponse: true },
  });
}

export const graphAdapter: ProviderAdapter = {
  listCalendars,
  listEvents,
  unreadCount,
  createEvent,
  updateEvent,
  removeEvent,
  respond,
};
