// Classic Outlook on this computer: the host's bridge answers JSON text, which
// becomes events, calendars and unread counts; invitations are answered and
// items opened through the same bridge.
import { hostCommands } from "../bridge/commands";
import { addDays, dateKey, parseDateKey } from "../i18n/dates";
import { translate } from "../i18n/translate";
import { installRemoteSeams, type OutlookActionName } from "../model/adapters";
import { paletteColor } from "../model/colors";
import { detectMeetingLink, linkLabel } from "../model/meetingLinks";
import type { Event, MyStatus, Source, SourceCalendar } from "../model/records";
import { bareUrl, fnvHash, tidyText } from "../model/text";
import type { UnreadCount } from "../store/records";

/** Outlook is not running and may not be started: the last synchronisation stays. */
export class OutlookClosedError extends Error {
  constructor(message: string = translate("add.outlookClosed")) {
    super(message);
    this.name = "OutlookClosedError";
  }
}

const unexpectedAnswer = "Resposta inesperada do Outlook";
const missingClass = /80040154|Class not registered|classe não registada|ComObject/i;

interface OutlookStore {
  name?: string;
  unread?: number | null;
  hasCalendar?: boolean;
}

interface OutlookItem {
  store?: string;
  storeId?: string;
  id?: string;
  gid?: string;
  subject?: string;
  startUtc?: string;
  endUtc?: string;
  startLocal?: string;
  endLocal?: string;
  allDay?: boolean;
  location?: string;
  organizer?: string;
  required?: string;
  optional?: string;
  busy?: number;
  response?: number;
  meetingStatus?: number;
  recurring?: boolean;
  reminderSet?: boolean;
  reminder?: number;
  categories?: string;
  body?: string;
}

interface OutlookAnswer {
  ok?: boolean;
  error?: unknown;
  stores?: OutlookStore | OutlookStore[] | null;
  events?: OutlookItem | OutlookItem[] | null;
}

export interface OutlookSyncResult {
  events: Event[];
  calendars: SourceCalendar[];
  unread: UnreadCount[];
}

/** The host answers the script's output as text; anything that is not a JSON object is unexpected. */
function readAnswer(answer: unknown): OutlookAnswer {
  let value: unknown = answer;
  if (typeof answer === "string") {
    try {
      value = JSON.parse(answer);
    } catch {
      throw new Error(unexpectedAnswer);
    }
  }
  if (!value || typeof value !== "object" || Array.isArray(value)) throw new Error(unexpectedAnswer);
  return value as OutlookAnswer;
}

/** A list, a single object or nothing, as PowerShell's JSON writer gives them. */
function listOf<T>(value: T | T[] | null | undefined): T[] {
  if (value === null || value === undefined) return [];
  return Array.isArray(value) ? value : [value];
}

function errorText(answer: OutlookAnswer): string {
  return typeof answer.error === "string" && answer.error !== "" ? answer.error : "erro desconhecido";
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

const responses: Readonly<Record<number, MyStatus>> = {
  1: "organizer",
  2: "tentative",
  3: "accepted",
  4: "declined",
  5: "needsAction",
};

function itemTimes(item: OutlookItem): Pick<Event, "start" | "end" | "allDay" | "startDate" | "endDate"> | undefined {
  if (item.allDay) {
    const startDate = text(item.startLocal);
    let endDate = text(item.endLocal);
    const start = parseDateKey(startDate);
    if (Number.isNaN(start)) return undefined;
    let end = parseDateKey(endDate);
    // An end not after the start is the next local midnight, never start + 24 h.
    if (!(end > start)) {
      endDate = dateKey(addDays(start, 1));
      end = parseDateKey(endDate);
    }
    return { start, end, allDay: true, startDate, endDate };
  }
  const start = Date.parse(text(item.startUtc));
  const end = Date.parse(text(item.endUtc));
  if (Number.isNaN(start)) return undefined;
  return { start, end: Number.isNaN(end) ? start : Math.max(start, end), allDay: false };
}

function mapItem(item: OutlookItem, sourceId: string): Event | undefined {
  const times = itemTimes(item);
  if (!times) return undefined;
  const store = text(item.store);
  const entryId = text(item.id);
  const storeId = text(item.storeId);
  const event: Event = {
    id: `${sourceId}:${fnvHash(store)}:${fnvHash(entryId)}:${times.start}`,
    uid: text(item.gid) || entryId,
    sourceId,
    calendarId: store,
    title: text(item.subject),
    ...times,
  };
  if (!times.allDay) {
    delete event.startDate;
    delete event.endDate;
  }
  event.remoteId = storeId ? `${entryId}|${storeId}` : entryId;
  const location = text(item.location);
  if (location) event.location = location;
  const description = tidyText(text(item.body));
  if (description) event.description = description;
  const bare = bareUrl(location);
  const meeting = detectMeetingLink(location, description) ?? (bare ? { url: bare, provider: linkLabel(bare) } : undefined);
  if (meeting) {
    event.meetingUrl = meeting.url;
    event.meetingProvider = meeting.provider;
  }
  const organizer = text(item.organizer);
  if (organizer) event.organizer = organizer;
  const attendees = [text(item.required), text(item.optional)]
    .join(";")
    .split(";")
    .map((name) => name.trim())
    .filter(Boolean)
    .map((name) => ({ name }));
  if (attendees.length > 0) event.attendees = attendees;
  event.status = item.busy === 1 ? "tentative" : "confirmed";
  const myStatus = responses[item.response ?? 0];
  if (myStatus) event.myStatus = myStatus;
  event.busy = !(item.busy === 0 || item.busy === 4);
  if (item.reminderSet === true && typeof item.reminder === "number") event.reminders = [item.reminder];
  event.recurring = item.recurring === true;
  const categories = text(item.categories)
    .split(/[;,]\s*/)
    .map((name) => name.trim())
    .filter(Boolean);
  if (categories.length > 0) event.categories = categories;
  event.kind = item.busy === 3 ? "ooo" : "event";
  event.canEdit = false;
  event.canRespond = item.meetingStatus === 3;
  return event;
}

/** Stores, calendar items and unread counts of classic Outlook over [from, to]. */
export async function outlookSync(source: Source, from: number, to: number): Promise<OutlookSyncResult> {
  const raw = await hostCommands.outlookSync(new Date(from).toISOString(), new Date(to).toISOString(), source.autostart ?? false);
  const answer = readAnswer(raw);
  if (answer.ok === false) {
    const error = errorText(answer);
    if (error === "NOTRUNNING") throw new OutlookClosedError();
    if (missingClass.test(error)) throw new Error("Outlook clássico não encontrado neste computador");
    throw new Error(error);
  }
  const stores = listOf(answer.stores).filter((store): store is OutlookStore => Boolean(store) && typeof store === "object");
  const known = new Map((source.calendars ?? []).map((calendar) => [calendar.id, calendar]));
  const calendars = stores
    .filter((store) => store.hasCalendar === true)
    .map((store, index): SourceCalendar => {
      const name = text(store.name);
      const previous = known.get(name);
      return { id: name, name, color: previous?.color ?? paletteColor(index + 2), enabled: previous?.enabled ?? true };
    });
  const unread = stores
    .filter((store) => typeof store.unread === "number")
    .map((store): UnreadCount => {
      const name = text(store.name);
      return { id: `${source.id}:${name}`, label: name, count: store.unread as number, kind: "outlook", link: "app:outlook" };
    });
  const events: Event[] = [];
  for (const item of listOf(answer.events)) {
    if (!item || typeof item !== "object") continue;
    // 5 and 7: cancelled meetings.
    if (item.meetingStatus === 5 || item.meetingStatus === 7) continue;
    const event = mapItem(item, source.id);
    if (event) events.push(event);
  }
  return { events, calendars, unread };
}

/** Answers an invitation or opens the item in Outlook. */
export async function outlookAction(source: Source, event: Event, action: OutlookActionName): Promise<void> {
  if (!event.remoteId) throw new Error("Evento sem identificador do Outlook");
  const bar = event.remoteId.indexOf("|");
  const entryId = bar < 0 ? event.remoteId : event.remoteId.slice(0, bar);
  const storeId = bar < 0 ? undefined : event.remoteId.slice(bar + 1) || undefined;
  const raw = await hostCommands.outlookAction(action, entryId, storeId, new Date(event.start).toISOString(), source.autostart ?? false);
  const answer = readAnswer(raw);
  if (answer.ok !== false) return;
  const error = typeof answer.error === "string" ? answer.error : "";
  if (error === "NOTRUNNING") throw new Error(translate("add.outlookClosed"));
  if (error === "OCCURRENCE") throw new Error(translate("ev.occurrenceMissing"));
  throw new Error(error || "Erro do Outlook");
}

/** Lets the event actions reach Outlook. */
export function installOutlookSeams(): void {
  installRemoteSeams({ outlookAction });
}
