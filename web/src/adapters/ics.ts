// ICS links and files: the feed is checked, parsed with ical.js and its events,
// recurring ones expanded over the window, turned into normalised events.
import ICAL from "ical.js";
import { addDays, dateKey, dayDiff, HOUR, parseDateKey } from "../i18n/dates";
import { detectMeetingLink, linkLabel } from "../model/meetingLinks";
import type { Attendee, Event, Source } from "../model/records";
import { bareUrl, fnvHash } from "../model/text";
import { icsTimeToInstant } from "../zones/icsTime";

type IcalComponent = InstanceType<typeof ICAL.Component>;
type IcalProperty = InstanceType<typeof ICAL.Property>;
type IcalEvent = InstanceType<typeof ICAL.Event>;
type IcalTime = InstanceType<typeof ICAL.Time>;

/** A property as the parser leaves it: name, parameters, value type, values. */
type JcalProperty = [name: string, params: Record<string, unknown>, type: string, ...values: unknown[]];

/** The first property of each name mapping reads, with every attendee and category. */
interface MappedProperties {
  status?: JcalProperty;
  summary?: JcalProperty;
  location?: JcalProperty;
  description?: JcalProperty;
  url?: JcalProperty;
  teams?: JcalProperty;
  conference?: JcalProperty;
  organizer?: JcalProperty;
  transp?: JcalProperty;
  busyStatus?: JcalProperty;
  attendees: JcalProperty[];
  categories: JcalProperty[];
}

type SingleKey = Exclude<keyof MappedProperties, "attendees" | "categories">;

const mappedNames: Readonly<Record<string, SingleKey>> = {
  status: "status",
  summary: "summary",
  location: "location",
  description: "description",
  url: "url",
  "x-microsoft-skypeteamsmeetingurl": "teams",
  "x-google-conference": "conference",
  organizer: "organizer",
  transp: "transp",
  "x-microsoft-cdo-busystatus": "busyStatus",
};

function jcalProperties(component: IcalComponent): JcalProperty[] {
  return (component.jCal as unknown[])[1] as JcalProperty[];
}

/**
 * Mapping reads a dozen properties of every event: one pass over the parsed
 * values replaces a scan and a wrapper object per property. Text values are
 * used as the parser left them, which is what the library's accessors answer.
 */
function mappedProperties(component: IcalComponent): MappedProperties {
  const found: MappedProperties = { attendees: [], categories: [] };
  for (const prop of jcalProperties(component)) {
    const name = prop[0];
    if (name === "attendee") found.attendees.push(prop);
    else if (name === "categories") found.categories.push(prop);
    else {
      const key = Object.hasOwn(mappedNames, name) ? mappedNames[name] : undefined;
      if (key && !found[key]) found[key] = prop;
    }
  }
  return found;
}

function textValue(prop: JcalProperty | undefined): string | undefined {
  const value = prop?.[3];
  return typeof value === "string" ? value : undefined;
}

function param(prop: JcalProperty, name: string): unknown {
  return prop[1][name];
}

const utcDateTime = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})Z$/;

/**
 * The instant of a single-valued UTC date-time, read without building the
 * library's time object; undefined for dates, zoned and floating times. The
 * fields go through Date.UTC as the library's own conversion does.
 */
function utcInstant(prop: JcalProperty | undefined): number | undefined {
  if (!prop || prop[2] !== "date-time" || prop.length !== 4 || typeof prop[3] !== "string") return undefined;
  const m = utcDateTime.exec(prop[3]);
  if (!m) return undefined;
  return Date.UTC(+m[1]!, +m[2]! - 1, +m[3]!, +m[4]!, +m[5]!, +m[6]!);
}

/** UTC offsets are written as ±HHMM[SS]: none reaches a whole day. */
const maxZoneOffset = 24 * HOUR;

/** Iterator steps per recurring master before its expansion stops. */
export const maxIcsSteps = 250_000;

export interface IcsResponse {
  status: number;
  body: string;
}

/** Fetches a feed; the synchronisation passes the host's public request. */
export type IcsRequest = (url: string) => Promise<IcsResponse>;

export async function fetchIcs(url: string, request: IcsRequest): Promise<string> {
  const res = await request(url);
  if (res.status === 401 || res.status === 403) throw new Error("Acesso negado ao calendário (o link pode ter expirado)");
  if (res.status === 404) throw new Error("Calendário não encontrado (404)");
  if (res.status >= 400) throw new Error(`O servidor respondeu ${res.status}`);
  return res.body;
}

/** Start, end and dates of one VEVENT (or one occurrence of it). */
export interface IcsTimes {
  start: number;
  end: number;
  allDay: boolean;
  startDate?: string;
  endDate?: string;
}

/** What the caller decides about an event: identity and times. */
export interface IcsEventBase extends IcsTimes {
  id: string;
  uid: string;
  sourceId: string;
  recurring: boolean;
}

function tzidOf(prop: IcalProperty | null): string | undefined {
  const value = prop?.getParameter("tzid");
  return typeof value === "string" ? value : undefined;
}

function textOf(component: IcalComponent, name: string): string | undefined {
  const value = component.getFirstPropertyValue(name);
  return typeof value === "string" ? value : undefined;
}

function upper(value: unknown): string {
  return typeof value === "string" ? value.trim().toUpperCase() : "";
}

function pad(n: number, width = 2): string {
  return String(n).padStart(width, "0");
}

function timeDateKey(time: IcalTime): string {
  return `${pad(time.year, 4)}-${pad(time.month)}-${pad(time.day)}`;
}

function nextDateKey(key: string): string {
  return dateKey(addDays(parseDateKey(key), 1));
}

/** Local dates of an all-day item and their midnights; an end not after the start becomes the next midnight. */
function allDayTimes(startKey: string, end: number): IcsTimes {
  const start = parseDateKey(startKey);
  if (end > start) return { start, end, allDay: true, startDate: startKey, endDate: dateKey(end) };
  const endKey = nextDateKey(startKey);
  return { start, end: parseDateKey(endKey), allDay: true, startDate: startKey, endDate: endKey };
}

/**
 * Times of a VEVENT. DTEND is read with its own TZID only; an event without
 * DTEND ends (by DURATION, or one day for a date) in DTSTART's zone.
 */
function componentTimes(event: IcalEvent, calendarZone: string | undefined, startTime?: IcalTime, endTime?: IcalTime): IcsTimes {
  const component = event.component;
  const startProp = component.getFirstProperty("dtstart");
  const startValue = startTime ?? event.startDate;
  const startTzid = tzidOf(startProp);
  const endProp = component.getFirstProperty("dtend");
  const endTzid = endProp && !endTime ? tzidOf(endProp) : startTzid;
  const start = icsTimeToInstant(startValue, startTzid, calendarZone);
  const end = icsTimeToInstant(endTime ?? event.endDate, endTzid, calendarZone);
  if (startValue.isDate) return allDayTimes(timeDateKey(startValue), end);
  return { start, end: Math.max(start, end), allDay: false };
}

function mailAddress(value: unknown): string {
  return typeof value === "string" ? value.replace(/^mailto:/i, "").trim() : "";
}

const partStats: Readonly<Record<string, Attendee["status"]>> = {
  ACCEPTED: "accepted",
  DECLINED: "declined",
  TENTATIVE: "tentative",
  "NEEDS-ACTION": "needsAction",
};

function lowerSet(addresses: Iterable<string>): ReadonlySet<string> {
  const set = new Set<string>();
  for (const address of addresses) set.add(address.trim().toLowerCase());
  return set;
}

/**
 * The normalised event of a VEVENT with the identity and times the caller
 * worked out; null for a cancelled one. My addresses are compared in any case.
 */
export function mapIcsEvent(
  component: IcalComponent,
  base: IcsEventBase,
  myAddresses: ReadonlySet<string> | readonly string[],
): Event | null {
  const first = mappedProperties(component);
  const status = upper(textValue(first.status));
  if (status === "CANCELLED") return null;
  const mine = myAddresses instanceof Set ? myAddresses : lowerSet(myAddresses as readonly string[]);
  const event: Event = {
    id: base.id,
    uid: base.uid,
    sourceId: base.sourceId,
    title: (textValue(first.summary) ?? "").trim(),
    start: base.start,
    end: base.end,
    allDay: base.allDay,
  };
  if (base.allDay) {
    event.startDate = base.startDate;
    event.endDate = base.endDate;
  }

  const location = (textValue(first.location) ?? "").trim();
  if (location) event.location = location;
  const description = textValue(first.description);
  if (description) event.description = description;

  const url = textValue(first.url);
  const teams = textValue(first.teams)?.trim();
  const conference = textValue(first.conference)?.trim();
  let meeting: { url: string; provider: string } | undefined;
  if (teams?.startsWith("https://")) meeting = { url: teams, provider: "Teams" };
  else if (conference?.startsWith("https://")) meeting = { url: conference, provider: linkLabel(conference) };
  else meeting = detectMeetingLink(location, description, url);
  if (!meeting) {
    const bare = bareUrl(location);
    if (bare) meeting = { url: bare, provider: linkLabel(bare) };
  }
  if (meeting) {
    event.meetingUrl = meeting.url;
    event.meetingProvider = meeting.provider;
  } else if (url) {
    event.webLink = url;
  }

  const organizerProp = first.organizer;
  const organizerAddress = organizerProp ? mailAddress(organizerProp[3]) : "";
  const organizerKey = organizerAddress.toLowerCase();
  if (organizerProp) {
    const cn = param(organizerProp, "cn");
    const organizer = (typeof cn === "string" && cn) || organizerAddress;
    if (organizer) event.organizer = organizer;
  }

  const attendees: Attendee[] = [];
  let myAttendee: Attendee | undefined;
  for (const prop of first.attendees) {
    const attendee: Attendee = {};
    const email = mailAddress(prop[3]);
    if (email) attendee.email = email;
    const cn = param(prop, "cn");
    if (typeof cn === "string") attendee.name = cn;
    const partStat = partStats[upper(param(prop, "partstat"))];
    if (partStat) attendee.status = partStat;
    const key = email.toLowerCase();
    if (organizerKey && key === organizerKey) attendee.organizer = true;
    if (!myAttendee && key && mine.has(key)) myAttendee = attendee;
    attendees.push(attendee);
  }
  if (attendees.length > 0) event.attendees = attendees;
  if (organizerKey && mine.has(organizerKey)) event.myStatus = "organizer";
  else if (myAttendee?.status) event.myStatus = myAttendee.status;

  event.status = status === "TENTATIVE" ? "tentative" : "confirmed";

  const transp = upper(textValue(first.transp));
  const busyStatus = upper(textValue(first.busyStatus));
  let busy = transp !== "TRANSPARENT";
  if (busyStatus === "FREE" || busyStatus === "WORKINGELSEWHERE") busy = false;
  else if (busyStatus === "BUSY" || busyStatus === "OOF" || busyStatus === "TENTATIVE") busy = true;
  if (base.allDay && !(transp === "OPAQUE" || busyStatus === "BUSY" || busyStatus === "OOF")) busy = false;
  event.busy = busy;

  const reminders: number[] = [];
  const hasSubcomponents = ((component.jCal as unknown[])[2] as unknown[]).length > 0;
  for (const alarm of hasSubcomponents ? component.getAllSubcomponents("valarm") : []) {
    const trigger = alarm.getFirstPropertyValue("trigger");
    if (!(trigger instanceof ICAL.Duration)) continue;
    const seconds = trigger.toSeconds();
    if (seconds <= 0) reminders.push(Math.round(-seconds / 60) || 0);
  }
  if (reminders.length > 0) event.reminders = reminders;

  const categories: string[] = [];
  for (const prop of first.categories) {
    for (const value of prop.slice(3)) {
      const text = typeof value === "string" ? value.trim() : "";
      if (text) categories.push(text);
    }
  }
  if (categories.length > 0) event.categories = categories;

  event.recurring = base.recurring;
  event.kind = busyStatus === "OOF" ? "ooo" : "event";
  return event;
}

interface CalendarContext {
  sourceId: string;
  zone: string | undefined;
  from: number;
  to: number;
  mine: ReadonlySet<string>;
  out: Event[];
}

function summaryOf(event: IcalEvent): string {
  return textOf(event.component, "summary") ?? "";
}

function eventId(sourceId: string, uid: string, start: number): string {
  return `${sourceId}:${fnvHash(uid)}:${start}`;
}

/** Times of a single event; a UTC start and end need none of the library's time objects. */
function singleTimes(event: IcalEvent, zone: string | undefined): IcsTimes {
  let start: JcalProperty | undefined;
  let end: JcalProperty | undefined;
  let duration = false;
  for (const prop of jcalProperties(event.component)) {
    if (prop[0] === "dtstart") start ??= prop;
    else if (prop[0] === "dtend") end ??= prop;
    else if (prop[0] === "duration") duration = true;
  }
  const startInstant = utcInstant(start);
  const endInstant = duration ? undefined : utcInstant(end);
  if (startInstant !== undefined && endInstant !== undefined) {
    return { start: startInstant, end: Math.max(startInstant, endInstant), allDay: false };
  }
  return componentTimes(event, zone);
}

function addSingle(event: IcalEvent, ctx: CalendarContext): void {
  const times = singleTimes(event, ctx.zone);
  if (times.end < ctx.from || times.start > ctx.to) return;
  const uid = event.uid || fnvHash(`${summaryOf(event)}${times.start}`);
  const mapped = mapIcsEvent(
    event.component,
    { ...times, id: eventId(ctx.sourceId, uid, times.start), uid, sourceId: ctx.sourceId, recurring: event.isRecurrenceException() },
    ctx.mine,
  );
  if (mapped) ctx.out.push(mapped);
}

/** Whole days between two date keys. */
function daysBetween(a: string, b: string): number {
  return dayDiff(parseDateKey(a), parseDateKey(b));
}

/**
 * The occurrences of a recurring master within the window. An occurrence of
 * the rule lasts as long as the master (whole days for an all-day series); a
 * moved occurrence keeps its own times and fields.
 */
function expandMaster(master: IcalEvent, key: string, ctx: CalendarContext): void {
  const masterTimes = componentTimes(master, ctx.zone);
  const duration = Math.max(0, masterTimes.end - masterTimes.start);
  const days = masterTimes.allDay ? Math.max(1, daysBetween(masterTimes.startDate!, masterTimes.endDate!)) : 0;
  const startTzid = tzidOf(master.component.getFirstProperty("dtstart"));
  const hasExceptions = Object.keys(master.exceptions).length > 0;
  const low = addDays(ctx.from, -1);
  const template = mapIcsEvent(
    master.component,
    { ...masterTimes, id: "", uid: key, sourceId: ctx.sourceId, recurring: true },
    ctx.mine,
  );
  const idPrefix = `${ctx.sourceId}:${fnvHash(key)}:`;
  const iterator = master.iterator();
  for (let step = 0; step < maxIcsSteps; step++) {
    const next = iterator.next();
    if (!next) break;
    // An occurrence whose wall clock ends before the window by more than any
    // zone's offset needs no conversion, the costly part of a step.
    const wall = Date.UTC(next.year, next.month - 1, next.day, next.hour, next.minute, next.second);
    if (wall + maxZoneOffset + duration < low) continue;
    const start = icsTimeToInstant(next, startTzid, ctx.zone);
    if (start > ctx.to) break;
    if (start + duration < low) continue;

    const details = hasExceptions ? master.getOccurrenceDetails(next) : undefined;
    if (details && details.item !== master) {
      addException(details, key, ctx);
      continue;
    }
    if (!template) continue;
    let times: IcsTimes;
    if (masterTimes.allDay) {
      const startKey = timeDateKey(next);
      const endKey = dateKey(addDays(parseDateKey(startKey), days));
      times = { start, end: parseDateKey(endKey), allDay: true, startDate: startKey, endDate: endKey };
    } else {
      times = { start, end: start + duration, allDay: false };
    }
    if (times.end < ctx.from) continue;
    ctx.out.push({ ...template, ...times, id: `${idPrefix}${times.start}` });
  }
}

type OccurrenceDetails = ReturnType<IcalEvent["getOccurrenceDetails"]>;

/** An occurrence replaced by an exception: the exception's own times, or for a range exception the shifted ones. */
function addException(details: OccurrenceDetails, key: string, ctx: CalendarContext): void {
  try {
    const item = details.item;
    const direct = !item.modifiesFuture() || item.recurrenceId.compare(details.recurrenceId) === 0;
    const times = direct
      ? componentTimes(item, ctx.zone)
      : componentTimes(item, ctx.zone, details.startDate, details.endDate);
    if (times.end < ctx.from || times.start > ctx.to) return;
    const mapped = mapIcsEvent(
      item.component,
      { ...times, id: eventId(ctx.sourceId, key, times.start), uid: key, sourceId: ctx.sourceId, recurring: true },
      ctx.mine,
    );
    if (mapped) ctx.out.push(mapped);
  } catch {
    // An unreadable exception drops only its own occurrence.
  }
}

function readCalendar(calendar: IcalComponent, ctx: CalendarContext): void {
  const singles: IcalEvent[] = [];
  const exceptions: IcalEvent[] = [];
  const masters: [key: string, master: IcalEvent][] = [];
  const byUid = new Map<string, IcalEvent>();
  // Each VEVENT gets a wrapper of its own rather than the calendar's cached one,
  // so that what is read from a single event can be dropped once it is mapped.
  const children = (calendar.jCal as unknown[])[2] as unknown[][];
  for (const jcal of children) {
    if (jcal[0] !== "vevent") continue;
    try {
      const component = new ICAL.Component(jcal, calendar);
      // Exceptions are related below, by UID; the default constructor scans every sibling.
      const event = new ICAL.Event(component, { exceptions: [] });
      if (!component.hasProperty("dtstart")) continue;
      // A single's start is read when it is mapped; a series' and an exception's now.
      const single = !event.isRecurrenceException() && !event.isRecurring();
      if (!single && !event.startDate) continue;
      if (event.isRecurrenceException()) {
        exceptions.push(event);
      } else if (event.isRecurring()) {
        const key = event.uid || fnvHash(summaryOf(event));
        masters.push([key, event]);
        if (event.uid && !byUid.has(event.uid)) byUid.set(event.uid, event);
      } else {
        singles.push(event);
      }
    } catch {
      // A start the library cannot read: the event is passed over.
    }
  }
  for (const exception of exceptions) {
    const master = exception.uid ? byUid.get(exception.uid) : undefined;
    try {
      if (!master) throw new Error("no master");
      master.relateException(exception);
    } catch {
      singles.push(exception);
    }
  }
  for (const event of singles) {
    try {
      addSingle(event, ctx);
    } catch {
      // A failure drops this event only.
    }
  }
  for (const [key, master] of masters) {
    const before = ctx.out.length;
    try {
      expandMaster(master, key, ctx);
    } catch {
      ctx.out.length = before;
    }
  }
}

/**
 * The events of an ICS text within [from, to]. Each calendar of the text is
 * read with its own X-WR-TIMEZONE and its own VTIMEZONE definitions.
 */
export function parseIcs(
  text: string,
  source: Pick<Source, "id">,
  from: number,
  to: number,
  myAddresses: readonly string[] = [],
): Event[] {
  if (!/BEGIN:VCALENDAR/i.test(text)) throw new Error("O endereço não devolveu um calendário ICS válido");
  const parsed = ICAL.parse(text) as unknown[];
  const roots = (typeof parsed[0] === "string" ? [parsed] : parsed) as unknown[][];
  const mine = lowerSet(myAddresses);
  const out: Event[] = [];
  for (const jcal of roots) {
    const calendar = new ICAL.Component(jcal);
    if (calendar.name !== "vcalendar") continue;
    const zone = textOf(calendar, "x-wr-timezone")?.trim() || undefined;
    readCalendar(calendar, { sourceId: source.id, zone, from, to, mine, out });
  }
  return out;
}
