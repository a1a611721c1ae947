// Local repeating events: the stored rule, its occurrences, its text and its
// provider forms. Day steps are local calendar days, so an occurrence keeps its
// wall-clock time across a change of summer time.
import { DAY, dateKey, dayStartAfter, nextDayStart, parseDateKey, startOfWeek } from "../i18n/dates";
import { dayMonthText, formatDate } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { Event, Frequency, LocalRecurrence } from "../model/records";

/** At most this many occurrences per series and per call. */
export const maxOccurrences = 2000;
const stepCaps: Readonly<Record<Frequency, number>> = { daily: 40_000, weekly: 6_000, monthly: 3_000, yearly: 400 };

/** A count or an interval as a whole number of at least 1; anything non-numeric counts as 1. */
function atLeastOne(value: unknown): number {
  const n = Math.floor(Number(value));
  return Number.isFinite(n) && n >= 1 ? n : 1;
}

/** The stored form of an editor's rule. */
export function normaliseRecurrence(rule: LocalRecurrence | null | undefined): LocalRecurrence | undefined {
  if (!rule) return undefined;
  const result: LocalRecurrence = { freq: rule.freq, interval: atLeastOne(rule.interval ?? 1) };
  if (rule.freq === "weekly" && Array.isArray(rule.byDay) && rule.byDay.length > 0) {
    result.byDay = [...new Set(rule.byDay)].sort((a, b) => a - b);
  }
  if (typeof rule.until === "string" && rule.until !== "") result.until = rule.until;
  else if (rule.count !== undefined && rule.count !== null) result.count = atLeastOne(rule.count);
  if (Array.isArray(rule.exdates) && rule.exdates.length > 0) result.exdates = [...rule.exdates];
  return result;
}

function interval(rule: LocalRecurrence): number {
  return atLeastOne(rule.interval ?? 1);
}

/** Local wall time; the day and month may overflow into the next ones. */
function wallTime(year: number, month: number, day: number, hour: number, minute: number): number {
  if (year >= 100) return new Date(year, month, day, hour, minute).getTime();
  // The constructor maps years below 100 to 19xx.
  const d = new Date(2000, 0, 1);
  d.setFullYear(year, month, day);
  d.setHours(hour, minute, 0, 0);
  return d.getTime();
}

function daysInMonth(year: number, month: number): number {
  return new Date(wallTime(year, month + 1, 0, 12, 0)).getDate();
}

const mondayFirst = (weekday: number) => (weekday + 6) % 7;

function weekDays(rule: LocalRecurrence, start: number): number[] {
  return rule.byDay && rule.byDay.length > 0 ? rule.byDay : [new Date(start).getDay()];
}

/**
 * Ascending occurrence starts of a series within [from, to], at most 2000.
 * Occurrences before `from` and excluded ones still count toward `count`.
 * An all-day series occurs at the first instant of each of its days, not at
 * the clock time of its start (01:00 where the first day's midnight is skipped).
 */
export function seriesOccurrences(start: number, rule: LocalRecurrence, from: number, to: number, allDay = false): number[] {
  const origin = new Date(start);
  const hour = allDay ? 0 : origin.getHours();
  const minute = allDay ? 0 : origin.getMinutes();
  const n = interval(rule);
  const untilBound = rule.until ? nextDayStart(parseDateKey(rule.until)) : Number.POSITIVE_INFINITY;
  const excluded = new Set(rule.exdates ?? []);
  const limit = rule.count !== undefined && rule.count !== null ? atLeastOne(rule.count) : undefined;
  const out: number[] = [];
  let counted = 0;

  /** False ends the walk. */
  const offer = (candidate: number): boolean => {
    if (candidate < start) return true;
    if (candidate >= untilBound || candidate > to) return false;
    counted++;
    if (limit !== undefined && counted > limit) return false;
    if (candidate >= from && !excluded.has(candidate)) out.push(candidate);
    return out.length < maxOccurrences;
  };

  const year = origin.getFullYear();
  const month = origin.getMonth();
  const date = origin.getDate();
  const cap = stepCaps[rule.freq] ?? 0;
  switch (rule.freq) {
    case "daily":
      for (let step = 0; step < cap; step++) {
        if (!offer(wallTime(year, month, date + step * n, hour, minute))) break;
      }
      break;
    case "weekly": {
      const monday = new Date(startOfWeek(start, 1));
      const days = [...new Set(weekDays(rule, start).map(mondayFirst))].sort((a, b) => a - b);
      walk: for (let week = 0; week < cap; week++) {
        for (const offset of days) {
          const candidate = wallTime(monday.getFullYear(), monday.getMonth(), monday.getDate() + week * 7 * n + offset, hour, minute);
          if (!offer(candidate)) break walk;
        }
      }
      break;
    }
    case "monthly":
      for (let step = 0; step < cap; step++) {
        const target = new Date(wallTime(year, month + step * n, 1, 12, 0));
        const y = target.getFullYear();
        const m = target.getMonth();
        if (daysInMonth(y, m) < date) continue;
        if (!offer(wallTime(y, m, date, hour, minute))) break;
      }
      break;
    case "yearly":
      for (let step = 0; step < cap; step++) {
        const y = year + step * n;
        if (daysInMonth(y, month) < date) continue;
        if (!offer(wallTime(y, month, date, hour, minute))) break;
      }
      break;
  }
  return out;
}

/** The events with every local series replaced by its occurrences that reach into [from, to]. */
export function expandLocalSeries(events: readonly Event[], from: number, to: number): Event[] {
  const out: Event[] = [];
  for (const event of events) {
    if (event.rrule) pushOccurrences(out, event, from, to);
    else out.push(event);
  }
  return out;
}

/**
 * `expandLocalSeries` that remembers each series' occurrences by the master
 * record: edits replace only the records they touch, so a new list re-expands
 * only the series whose master is a new object or whose window moved.
 */
export function createSeriesExpander(): (events: readonly Event[], from: number, to: number) => Event[] {
  let cache = new WeakMap<Event, Event[]>();
  let cachedFrom = Number.NaN;
  let cachedTo = Number.NaN;
  return (events, from, to) => {
    // A moved window makes every entry stale; drop them at once rather than one by one.
    if (from !== cachedFrom || to !== cachedTo) {
      cache = new WeakMap();
      cachedFrom = from;
      cachedTo = to;
    }
    const out: Event[] = [];
    for (const event of events) {
      if (!event.rrule) {
        out.push(event);
        continue;
      }
      let occurrences = cache.get(event);
      if (!occurrences) {
        occurrences = pushOccurrences([], event, from, to);
        cache.set(event, occurrences);
      }
      for (const occurrence of occurrences) out.push(occurrence);
    }
    return out;
  };
}

/** Appends the occurrences of one series master to `out`. */
function pushOccurrences(out: Event[], event: Event, from: number, to: number): Event[] {
  const rule = event.rrule;
  if (!rule) return out;
  const duration = Math.max(0, event.end - event.start);
  const days = Math.max(1, Math.round(duration / DAY));
  const uid = event.uid || event.id;
  // Searching from `from − duration` keeps occurrences that began earlier but run into the range.
  for (const start of seriesOccurrences(event.start, rule, from - duration, to, event.allDay)) {
    const end = event.allDay ? dayStartAfter(start, days) : start + duration;
    const occurrence: Event = { ...event, id: `${event.id}@${start}`, uid, start, end, recurring: true, masterId: event.id };
    if (event.allDay) {
      occurrence.startDate = dateKey(start);
      occurrence.endDate = dateKey(end);
    }
    out.push(occurrence);
  }
  return out;
}

function weekdayName(weekday: number): string {
  // 7 January 2024 was a Sunday.
  return formatDate(new Date(2024, 0, 7 + weekday).getTime(), { weekday: "short" }).replace(/\./g, "");
}

/** A human text of the rule, in the current language. */
export function recurrenceText(rule: LocalRecurrence, start: number): string {
  const n = interval(rule);
  const day = new Date(start).getDate();
  let text: string;
  switch (rule.freq) {
    case "daily":
      text = n === 1 ? translate("rep.daily") : translate("rep.everyNDays", { n });
      break;
    case "weekly": {
      const days = [...new Set(weekDays(rule, start))].sort((a, b) => mondayFirst(a) - mondayFirst(b));
      if (n === 1 && days.join(",") === "1,2,3,4,5") {
        text = translate("rep.weekdays");
      } else {
        const head = n === 1 ? translate("rep.weekly") : translate("rep.everyNWeeks", { n });
        text = `${head}: ${days.map(weekdayName).join(", ")}`;
      }
      break;
    }
    case "monthly":
      text = n === 1 ? translate("rep.monthlyOn", { d: day }) : translate("rep.everyNMonths", { n, d: day });
      break;
    default:
      text = translate("rep.yearlyOn", { d: formatDate(start, { day: "numeric", month: "long" }) });
      break;
  }
  if (rule.until) return `${text}, ${translate("rep.untilDate", { d: dayMonthText(parseDateKey(rule.until), true) })}`;
  if (rule.count !== undefined && rule.count !== null) return `${text}, ${translate("rep.times", { n: rule.count })}`;
  return text;
}

const rruleDays = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"];

function utcStamp(instant: number): string {
  return new Date(instant).toISOString().replace(/[-:]/g, "").replace(/\.\d{3}/, "");
}

/** The RFC 5545 RRULE value of the rule. */
export function buildRrule(rule: LocalRecurrence, start: number): string {
  const n = interval(rule);
  const parts = [`FREQ=${rule.freq.toUpperCase()}`];
  if (n > 1) parts.push(`INTERVAL=${n}`);
  if (rule.freq === "weekly") parts.push(`BYDAY=${weekDays(rule, start).map((d) => rruleDays[d]).join(",")}`);
  if (rule.until) {
    // The last second of the until day, on the local calendar.
    const last = new Date(parseDateKey(rule.until));
    last.setHours(23, 59, 59, 0);
    parts.push(`UNTIL=${utcStamp(last.getTime())}`);
  } else if (rule.count !== undefined && rule.count !== null) {
    parts.push(`COUNT=${rule.count}`);
  }
  return parts.join(";");
}

export interface GraphRecurrence {
  pattern: {
    type: "daily" | "weekly" | "absoluteMonthly" | "absoluteYearly";
    interval: number;
    daysOfWeek?: string[];
    firstDayOfWeek?: "monday";
    dayOfMonth?: number;
    month?: number;
  };
  range: {
    type: "endDate" | "numbered" | "noEnd";
    startDate: string;
    recurrenceTimeZone: string;
    endDate?: string;
    numberOfOccurrences?: number;
  };
}

const graphDays = ["sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"];

/** The Microsoft Graph recurrence object of the rule. */
export function buildGraphRecurrence(rule: LocalRecurrence, start: number, zone: string): GraphRecurrence {
  const n = interval(rule);
  const d = new Date(start);
  let pattern: GraphRecurrence["pattern"];
  switch (rule.freq) {
    case "daily":
      pattern = { type: "daily", interval: n };
      break;
    case "weekly":
      pattern = {
        type: "weekly",
        interval: n,
        daysOfWeek: weekDays(rule, start).map((day) => graphDays[day]),
        firstDayOfWeek: "monday",
      };
      break;
    case "monthly":
      pattern = { type: "absoluteMonthly", interval: n, dayOfMonth: d.getDate() };
      break;
    default:
      pattern = { type: "absoluteYearly", interval: n, dayOfMonth: d.getDate(), month: d.getMonth() + 1 };
      break;
  }
  const base = { startDate: dateKey(start), recurrenceTimeZone: zone };
  let range: GraphRecurrence["range"];
  if (rule.until) range = { ...base, type: "endDate", endDate: rule.until };
  else if (rule.count !== undefined && rule.count !== null) range = { ...base, type: "numbered", numberOfOccurrences: rule.count };
  else range = { ...base, type: "noEnd" };
  return { pattern, range };
}
