// Small pieces both provider adapters map and write with.
import { addDays, dateKey, parseDateKey, startOfDay } from "../i18n/dates";
import { detectMeetingLink, linkLabel, type MeetingLink } from "../model/meetingLinks";
import type { DraftOriginal, EventDraft } from "../model/records";
import { bareUrl } from "../model/text";

export type Json = Record<string, unknown>;

/**
 * Local midnights of an all-day item. An end not after the start becomes the
 * next local midnight, never start + 24 h: on a day the clocks go back that
 * would still be the same date, and the stored dates win over the instants.
 */
export function allDaySpan(startDate: string, endDate: string | undefined): { start: number; end: number; startDate: string; endDate: string } {
  const start = parseDateKey(startDate);
  let end = parseDateKey(endDate ?? startDate);
  let endKey = endDate ?? startDate;
  if (!(end > start)) {
    end = startOfDay(addDays(start, 1));
    endKey = dateKey(end);
  }
  return { start, end, startDate, endDate: endKey };
}

/** A meeting link found in the location or the description, else the location when it is one link. */
export function textMeetingLink(location: string | undefined, description: string | undefined): MeetingLink | undefined {
  const found = detectMeetingLink(location, description);
  if (found) return found;
  const url = bareUrl(location);
  return url ? { url, provider: linkLabel(url) } : undefined;
}

/** The draft's texts as they are sent: without surrounding blanks. */
export function draftTexts(draft: Pick<DraftOriginal, "title" | "location" | "description">) {
  return { title: draft.title.trim(), location: draft.location.trim(), description: draft.description.trim() };
}

/** What a draft changes against the event it was made from; without an original, everything. */
export function draftChanges(draft: EventDraft) {
  const original = draft.original;
  const now = draftTexts(draft);
  const before = original ? draftTexts(original) : undefined;
  return {
    ...now,
    changed: {
      title: now.title !== before?.title,
      location: now.location !== before?.location,
      description: now.description !== before?.description,
      times: !original || draft.start !== original.start || draft.end !== original.end || draft.allDay !== original.allDay,
      reminder: !original || draft.reminder !== original.reminder,
    },
    originalAttendees: original?.attendees ?? "",
  };
}

export function isoUtc(instant: number): string {
  return new Date(instant).toISOString();
}

export function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

export function records(value: unknown): Json[] {
  return Array.isArray(value) ? value.filter((entry): entry is Json => !!entry && typeof entry === "object") : [];
}

export function record(value: unknown): Json {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Json) : {};
}
