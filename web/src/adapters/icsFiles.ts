// Importing an ICS file into the local calendar and exporting events as ICS files.
import { hostCommands } from "../bridge/commands";
import { addDays, dateKey, startOfDay } from "../i18n/dates";
import { visibleEvents } from "../model/events";
import type { Event } from "../model/records";
import { fnvHash } from "../model/text";
import { clientStore } from "../store/clientStore";
import { parseIcs } from "./ics";
import { writeIcs } from "./icsWriter";

const localSourceId = "local";

/**
 * Adds the file's events to the local calendar and answers how many were new.
 * Each imported event is keyed by its uid and start, so a second import of the
 * same file adds nothing.
 */
export async function importIcs(text: string): Promise<number> {
  const { settings, localEvents } = clientStore.getState();
  const today = startOfDay(Date.now());
  const from = addDays(today, -Math.max(365, settings.syncPastDays));
  const to = addDays(today, Math.max(730, settings.syncFutureDays));
  const parsed = parseIcs(text, { id: localSourceId }, from, to, settings.myEmails);

  const known = new Set(localEvents.map((event) => `${event.uid}|${event.start}`));
  const kept: Event[] = [];
  for (const event of parsed) {
    const key = `imp:${fnvHash(`${event.uid}|${event.start}`)}`;
    if (known.has(`${key}|${event.start}`) || known.has(`${event.uid}|${event.start}`)) continue;
    known.add(`${key}|${event.start}`);
    const { calendarId: _calendar, ...rest } = event;
    kept.push({ ...rest, id: `local:${key}`, uid: key, sourceId: localSourceId, myStatus: event.myStatus ?? "organizer" });
  }
  if (kept.length > 0) clientStore.setState((state) => ({ localEvents: [...state.localEvents, ...kept] }));
  return kept.length;
}

function overlaps(event: Event, from: number, to: number): boolean {
  return event.start < to && (event.end > from || event.start >= from);
}

/** "local": the local calendar as stored; "visible": what is shown from a week ago to 90 days ahead, without holidays. */
export function exportIcs(kind: "local" | "visible"): Promise<string> {
  const state = clientStore.getState();
  const today = startOfDay(Date.now());
  const stamp = dateKey(today);
  if (kind === "local") {
    const local = state.settings.sources.find((source) => source.id === localSourceId);
    const content = writeIcs(state.localEvents, local?.name || "orvalis");
    return hostCommands.exportFile(`orvalis-pessoal-${stamp}.ics`, content);
  }
  const from = addDays(today, -7);
  const to = addDays(today, 90);
  const holidaySources = new Set(state.settings.sources.filter((s) => s.kind === "holidays").map((s) => s.id));
  const events = visibleEvents(state).filter(
    (event) => event.kind !== "holiday" && !holidaySources.has(event.sourceId) && overlaps(event, from, to),
  );
  return hostCommands.exportFile(`orvalis-agenda-${stamp}.ics`, writeIcs(events, "orvalis"));
}

/** The title's letters and digits (of any script, with their marks), spaces, "_" and "-", at most 40 characters. */
export function eventFileName(title: string): string {
  const kept = (title || "evento").replace(/[^\p{L}\p{M}\p{Nd} _-]/gu, "").trim();
  const cut = Array.from(kept).slice(0, 40).join("");
  return `${cut || "evento"}.ics`;
}

export function exportEventIcs(event: Event): Promise<string> {
  return hostCommands.exportFile(eventFileName(event.title), writeIcs([event], event.title || "orvalis"));
}
