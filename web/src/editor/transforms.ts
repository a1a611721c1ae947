// What each editor control does to the draft: times, all-day dates, the repeat
// rule. All-day drafts live on the local calendar (local midnights, exclusive
// end); timed fields are read and shown as the wall clock of the display zone,
// while the draft keeps instants.
import { addDays, atMinutes, dateKey, dayDiff, dayStartAfter, HOUR, nextDayStart, parseDateKey, startOfDay } from "../i18n/dates";
import type { Frequency, LocalRecurrence } from "../model/records";
import { wallParts, zonedToUtc } from "../zones/zones";

export interface Span {
  start: number;
  end: number;
  allDay: boolean;
}

const dayStartMinutes = 9 * 60;

/** All day on: whole local days covering the event (at least one); off: 09:00–10:00 on the start day. */
export function withAllDay<T extends Span>(draft: T, on: boolean): T {
  if (on) {
    const start = startOfDay(draft.start);
    const lastDay = dayDiff(draft.start, draft.end - 1);
    return { ...draft, allDay: true, start, end: dayStartAfter(start, Math.max(1, lastDay + 1)) };
  }
  const start = atMinutes(draft.start, dayStartMinutes);
  return { ...draft, allDay: false, start, end: start + HOUR };
}

const dateKeyPattern = /^\d{4,6}-\d{2}-\d{2}$/;

function validDateKey(text: string): boolean {
  return dateKeyPattern.test(text);
}

/** The two all-day date fields: the first day and the last day included. */
export function allDayFields(draft: Span): { date: string; endDate: string } {
  return { date: dateKey(draft.start), endDate: dateKey(addDays(draft.end, -1)) };
}

/** A new first day keeps the number of days (at least one); an emptied field changes nothing. */
export function withAllDayDate<T extends Span>(draft: T, key: string): T {
  if (!validDateKey(key)) return draft;
  const days = Math.max(1, dayDiff(draft.start, draft.end));
  const start = parseDateKey(key);
  return { ...draft, start, end: dayStartAfter(start, days) };
}

/** A new last day, never before the first one. */
export function withAllDayEndDate<T extends Span>(draft: T, key: string): T {
  if (!validDateKey(key)) return draft;
  const last = Math.max(parseDateKey(key), startOfDay(draft.start));
  return { ...draft, end: nextDayStart(last) };
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** The timed fields as the display zone's wall clock: date of the start, start time, end time. */
export function timedFields(draft: Span, zone: string): { date: string; start: string; end: string } {
  const s = wallParts(draft.start, zone);
  const e = wallParts(draft.end, zone);
  return {
    date: `${String(s.year).padStart(4, "0")}-${pad2(s.month)}-${pad2(s.day)}`,
    start: `${pad2(s.hour)}:${pad2(s.minute)}`,
    end: `${pad2(e.hour)}:${pad2(e.minute)}`,
  };
}

function parseKeyParts(text: string): [year: number, month: number, day: number] | null {
  if (!validDateKey(text)) return null;
  const [y, m, d] = text.split("-").map(Number);
  return [y!, m!, d!];
}

function parseTime(text: string): [hour: number, minute: number] | null {
  const match = /^(\d{1,2}):(\d{2})(?::\d{2}(?:\.\d+)?)?$/.exec(text);
  if (!match) return null;
  const hour = Number(match[1]);
  const minute = Number(match[2]);
  return hour < 24 && minute < 60 ? [hour, minute] : null;
}

/** A new date keeps the start's wall time in the zone and the duration. */
export function withTimedDate<T extends Span>(draft: T, key: string, zone: string): T {
  const date = parseKeyParts(key);
  if (!date) return draft;
  const p = wallParts(draft.start, zone);
  const start = zonedToUtc(date[0], date[1], date[2], p.hour, p.minute, p.second, zone);
  return { ...draft, start, end: start + (draft.end - draft.start) };
}

/** A new start time on the same date in the zone; the duration stays. */
export function withStartTime<T extends Span>(draft: T, text: string, zone: string): T {
  const time = parseTime(text);
  if (!time) return draft;
  const p = wallParts(draft.start, zone);
  const start = zonedToUtc(p.year, p.month, p.day, time[0], time[1], 0, zone);
  return { ...draft, start, end: start + (draft.end - draft.start) };
}

/** The end at that time on the start's date in the zone, or on the next date when it would not be after the start. */
export function withEndTime<T extends Span>(draft: T, text: string, zone: string): T {
  const time = parseTime(text);
  if (!time) return draft;
  const p = wallParts(draft.start, zone);
  let end = zonedToUtc(p.year, p.month, p.day, time[0], time[1], 0, zone);
  if (end <= draft.start) end = zonedToUtc(p.year, p.month, p.day + 1, time[0], time[1], 0, zone);
  return { ...draft, end };
}

// Repeat rule.

export type RepeatChoice = "none" | "daily" | "weekdays" | "weekly" | "monthly" | "yearly" | "custom";
export const repeatChoices: readonly RepeatChoice[] = ["none", "daily", "weekdays", "weekly", "monthly", "yearly", "custom"];

export type RepeatEnd = "never" | "onDate" | "after";
export const repeatEnds: readonly RepeatEnd[] = ["never", "onDate", "after"];

export const maxInterval = 99;
export const maxCount = 999;
export const untilDays = 90;
export const defaultCount = 10;

const weekdaysMonToFri = [1, 2, 3, 4, 5];

/** Which entry of the repeat list describes the rule; derived again after every change. */
export function repeatChoice(rule: LocalRecurrence | null | undefined): RepeatChoice {
  if (!rule) return "none";
  const interval = rule.interval ?? 1;
  const days = rule.byDay ?? [];
  if (rule.freq === "weekly" && interval === 1 && days.length === 5 && weekdaysMonToFri.every((d) => days.includes(d))) {
    return "weekdays";
  }
  if (interval === 1 && (rule.freq !== "weekly" || days.length <= 1)) return rule.freq;
  return "custom";
}

/** The rule's end, its exceptions: what a new repeat choice keeps. */
function kept(rule: LocalRecurrence | null | undefined): Pick<LocalRecurrence, "until" | "count" | "exdates"> {
  const out: Pick<LocalRecurrence, "until" | "count" | "exdates"> = {};
  if (rule?.until !== undefined) out.until = rule.until;
  if (rule?.count !== undefined) out.count = rule.count;
  if (rule?.exdates !== undefined) out.exdates = rule.exdates;
  return out;
}

/** The rule after picking an entry of the repeat list, for a draft starting at `start`. */
export function applyRepeatChoice(rule: LocalRecurrence | null | undefined, choice: RepeatChoice, start: number): LocalRecurrence | null {
  const weekday = new Date(start).getDay();
  switch (choice) {
    case "none":
      return null;
    case "weekdays":
      return { freq: "weekly", interval: 1, byDay: [...weekdaysMonToFri], ...kept(rule) };
    case "weekly":
      return { freq: "weekly", interval: 1, byDay: [weekday], ...kept(rule) };
    case "custom": {
      const days = rule?.byDay && rule.byDay.length > 0 ? [...rule.byDay] : [weekday];
      return { freq: rule?.freq ?? "weekly", interval: Math.max(2, rule?.interval ?? 2), byDay: days, ...kept(rule) };
    }
    default:
      return { freq: choice, interval: 1, ...kept(rule) };
  }
}

export function repeatEnd(rule: LocalRecurrence): RepeatEnd {
  if (rule.until) return "onDate";
  if (rule.count !== undefined && rule.count !== null) return "after";
  return "never";
}

function without<K extends keyof LocalRecurrence>(rule: LocalRecurrence, ...keys: K[]): LocalRecurrence {
  const out = { ...rule };
  for (const key of keys) delete out[key];
  return out;
}

/** Never: no end; on a date: 90 days after the start; after N times: 10 times. */
export function withRepeatEnd(rule: LocalRecurrence, end: RepeatEnd, start: number): LocalRecurrence {
  switch (end) {
    case "never":
      return without(rule, "until", "count");
    case "onDate":
      return { ...without(rule, "count"), until: dateKey(addDays(start, untilDays)) };
    case "after":
      return { ...without(rule, "until"), count: defaultCount };
  }
}

/** A new last day of the series, never before the start's day; an emptied field changes nothing. */
export function withUntil(rule: LocalRecurrence, key: string, start: number): LocalRecurrence {
  if (!validDateKey(key)) return rule;
  return { ...rule, until: dateKey(Math.max(parseDateKey(key), startOfDay(start))) };
}

/** A whole number from 1 to `max`; anything invalid counts as 1. */
export function boundedNumber(text: string, max: number): number {
  const n = Math.floor(Number(text));
  if (text.trim() === "" || !Number.isFinite(n) || n < 1) return 1;
  return Math.min(max, n);
}

export function withCount(rule: LocalRecurrence, text: string): LocalRecurrence {
  return { ...rule, count: boundedNumber(text, maxCount) };
}

export function withInterval(rule: LocalRecurrence, text: string): LocalRecurrence {
  return { ...rule, interval: boundedNumber(text, maxInterval) };
}

export function withFrequency(rule: LocalRecurrence, freq: Frequency): LocalRecurrence {
  return { ...rule, freq };
}

/** A chip adds its weekday at the end of the days, or takes it out. */
export function toggledDay(rule: LocalRecurrence, day: number): LocalRecurrence {
  const days = rule.byDay ?? [];
  return { ...rule, byDay: days.includes(day) ? days.filter((d) => d !== day) : [...days, day] };
}

/**
 * A stored weekly rule without days repeats on the start's weekday; the chips
 * show that day, so the rule can be saved again as it is.
 */
export function withShownDays(rule: LocalRecurrence | null | undefined, start: number): LocalRecurrence | null | undefined {
  if (rule?.freq !== "weekly" || (rule.byDay && rule.byDay.length > 0)) return rule;
  return { ...rule, byDay: [new Date(start).getDay()] };
}
