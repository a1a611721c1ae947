// The keys of reminders already shown, kept in "reminders.json" so that a
// restart does not show them again.
import { dateKey, DAY } from "../i18n/dates";
import type { Event } from "../model/records";
import type { FiredReminders } from "./types";

export const firedFile = "reminders.json";
/** Keys older than this are dropped when the document is read. */
export const firedLifetime = 3 * DAY;

export function eventKey(event: Pick<Event, "id" | "start">, offset: number): string {
  return `${event.id}|${event.start}|${offset}`;
}

/** The same meeting seen in two calendars (same title, any case, same start) shares this key. */
export function duplicateKey(event: Pick<Event, "title" | "start">, offset: number): string {
  return `dup:${(event.title ?? "").trim().toLowerCase()}|${event.start}|${offset}`;
}

export function briefKey(instant: number): string {
  return `brief:${dateKey(instant)}`;
}

/** The stored document's keys younger than three days; anything unreadable counts as empty. */
export function parseFired(text: string | null | undefined, now: number): Map<string, number> {
  const keys = new Map<string, number>();
  if (!text) return keys;
  let doc: unknown;
  try {
    doc = JSON.parse(text);
  } catch {
    return keys;
  }
  if (!doc || typeof doc !== "object" || Array.isArray(doc)) return keys;
  for (const [key, at] of Object.entries(doc)) {
    if (typeof at === "number" && Number.isFinite(at) && now - at <= firedLifetime) keys.set(key, at);
  }
  return keys;
}

export function serializeFired(keys: ReadonlyMap<string, number>): string {
  const doc: FiredReminders = {};
  for (const [key, at] of keys) doc[key] = at;
  return JSON.stringify(doc);
}
