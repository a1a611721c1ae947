// One line of Portuguese or English turned into an event. Each rule takes its
// text out of the line, so later rules never see it; what is left is the title.
// Patterns run on the folded copy, so keywords are written without accents.
import { atMinutes, dayStartAfter, MINUTE, nextDayStart, startOfDay } from "../i18n/dates";
import type { Project } from "../model/records";
import { foldForMatching, QuickAddScanner } from "./scanner";

export interface QuickAddResult {
  title: string;
  start: number;
  end: number;
  allDay: boolean;
  location?: string;
  projectId?: string;
  /** A date was recognised. */
  hasDate: boolean;
  /** A start time was recognised. */
  hasTime: boolean;
  /** Minutes from start to end; absent for all-day results. */
  durationMin?: number;
}

// Whole words: neither side may touch a letter a-z or a digit ("_" is no letter here).
const B = "(?<![a-z0-9])";
const E = "(?![a-z0-9])";

function rx(source: string): RegExp {
  return new RegExp(source, "g");
}

function alternation(words: readonly string[]): string {
  return words.map((word) => word.replace(/[.*+?^${}()|[\]\\-]/g, "\\$&").replace(/ /g, "\\s+")).join("|");
}

const weekdayWords: Readonly<Record<string, number>> = {
  domingo: 0, segunda: 1, terca: 2, quarta: 3, quinta: 4, sexta: 5, sabado: 6,
  sunday: 0, monday: 1, tuesday: 2, wednesday: 3, thursday: 4, friday: 5, saturday: 6,
  mon: 1, tue: 2, tues: 2, wed: 3, thu: 4, thur: 4, thurs: 4, fri: 5,
};
const weekdayPattern = alternation(Object.keys(weekdayWords).sort((a, b) => b.length - a.length));

const monthList: readonly (readonly [string, number])[] = [
  ...["janeiro", "fevereiro", "marco", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"].map(
    (word, month) => [word, month] as const,
  ),
  ...["january", "february", "march", "april", "may", "june", "july", "august", "september", "october", "november", "december"].map(
    (word, month) => [word, month] as const,
  ),
  ["jan", 0], ["fev", 1], ["feb", 1], ["mar", 2], ["abr", 3], ["apr", 3], ["mai", 4], ["jun", 5], ["jul", 6],
  ["ago", 7], ["aug", 7], ["sept", 8], ["set", 8], ["sep", 8], ["out", 9], ["oct", 9], ["nov", 10], ["dez", 11], ["dec", 11],
];
const monthWords = new Map(monthList);
const monthPattern = alternation(monthList.map(([word]) => word));

const hourUnits = "hours|hour|horas|hora|hrs|hr|h";
const longHourUnits = "hours|hour|horas|hora|hrs|hr";
const minuteUnits = "minutes|minute|minutos|minuto|mins|min|m";
const number = "\\d+(?:[.,]\\d+)?";

/** A time token; its groups are suffixed with `n` so that two fit in one pattern. */
function timeToken(n: number): string {
  return `(?<h${n}>\\d{1,2})(?:(?<s${n}>[:h.])(?<m${n}>\\d{2}))?(?:\\s*(?<x${n}>am|pm|h))?`;
}

const dateLead = "(?:(?:na|no|nesta|neste|esta|este|para|em|on|this|for)\\s+)?";
const dayLead = "(?:(?:dia|a|em|on)\\s+)?";
const eveningPhrase = "(?:\\s+(?<ph>(?:da|de|in\\s+the)\\s+(?:tarde|noite|afternoon|evening|night)))?";

const patterns = {
  project: /(?<!\S)#([\p{L}\p{N}_.-]+)/gu,
  allDay: rx(`${B}(?:dia\\s+inteiro|todo\\s+o\\s+dia|all\\s+day|all-day)${E}`),
  durationLead: rx(`${B}(?:por|durante|for)\\s+(?<n>${number})\\s*(?<u>${hourUnits}|${minuteUnits})(?:(?<more>\\d{1,2})(?:min|m)?)?${E}`),
  durationMinutes: rx(`${B}(?<n>\\d{1,3})\\s*(?:${minuteUnits})${E}`),
  durationHours: rx(`${B}(?:(?<n>${number})\\s*(?:${longHourUnits})|(?<d>\\d+[.,]\\d+)h)${E}`),
  dayAfterTomorrow: rx(`${B}${dateLead}(?:depois\\s+de\\s+amanha|day\\s+after\\s+tomorrow)${E}`),
  tomorrow: rx(`${B}${dateLead}(?:amanha|tomorrow)${E}`),
  today: rx(`${B}${dateLead}(?:hoje|today|tonight|esta\\s+noite)${E}`),
  inDays: rx(`${B}(?:daqui\\s+a|em|in)\\s+(?<n>\\d{1,3})\\s+(?:dias|days)${E}`),
  nextWeek: rx(`${B}(?:proxima\\s+semana|semana\\s+que\\s+vem|next\\s+week)${E}`),
  weekday: rx(
    `${B}(?:(?:na|no|nesta|neste|esta|este|on|this)\\s+)?(?:(?<next>proxima|proximo|next)\\s+)?(?<w>${weekdayPattern})(?:-feira|\\s+feira)?${E}`,
  ),
  numericDate: rx(`${B}${dayLead}(?<d>\\d{1,2})(?<sep>[/.])(?<m>\\d{1,2})(?:[/.](?<y>\\d{2,4}))?${E}`),
  dayMonth: rx(
    `${B}${dayLead}(?<d>\\d{1,2})(?:st|nd|rd|th)?\\s+(?:de\\s+)?(?<mw>${monthPattern})\\.?(?:\\s+(?:de\\s+)?(?<y>\\d{4}))?${E}`,
  ),
  monthDay: rx(`${B}(?:on\\s+)?(?<mw>${monthPattern})\\.?\\s+(?<d>\\d{1,2})(?:st|nd|rd|th)?(?:,?\\s+(?<y>\\d{4}))?${E}`),
  dayOfMonth: rx(`${B}(?:no\\s+)?dia\\s+(?<d>\\d{1,2})${E}`),
  leadRange: rx(`${B}(?:das|de|from|entre|between)\\s+${timeToken(1)}\\s*(?:-|–|ate|as|a|to|e|and)\\s*${timeToken(2)}${E}`),
  bareRange: rx(`${B}${timeToken(1)}\\s*(?:-|–|ate|to)\\s*${timeToken(2)}${E}`),
  leadTime: rx(`${B}(?:as|pelas|at|by)\\s+${timeToken(1)}(?:\\s+(?:horas|hora))?${eveningPhrase}${E}`),
  strongTime: rx(`${B}${timeToken(1)}${eveningPhrase}${E}`),
  noon: rx(`${B}(?:(?:ao|at)\\s+)?(?:meio-dia|meio\\s+dia|noon|midday)${E}`),
  midnight: rx(`${B}(?:a\\s+)?(?:meia-noite|meia\\s+noite|midnight)${E}`),
  shortDuration: rx(`${B}(?<h>\\d{1,2})h(?<m>\\d{2})?${E}`),
  location: /(?<!\S)@/,
};

/** A folded text ends with a time lead word and white space. */
const afterTimeLead = /(?<![a-z0-9])(?:as|pelas|at|by)\s+$/;
/** The same for the hour words of a duration, which "by" does not lead. */
const afterHourLead = /(?<![a-z0-9])(?:as|pelas|at)\s+$/;

const connectors = ["na", "no", "em", "de", "do", "da", "às", "as", "para", "pelas", "on", "at", "in", "for", "by", "from", "das"];
const trailingConnector = new RegExp(`\\s+(?:${connectors.join("|")})$`, "iu");
const edgeRuns = /^[\s,;:–-]+|[\s,;:–-]+$/g;

interface TimeToken {
  hour: number;
  minutes: number;
  suffix?: "am" | "pm" | "h";
  strong: boolean;
  valid: boolean;
}

function readToken(groups: Record<string, string | undefined>, n: number): TimeToken {
  const hour = Number(groups[`h${n}`]);
  const minutes = groups[`m${n}`] !== undefined ? Number(groups[`m${n}`]) : 0;
  const suffix = groups[`x${n}`] as TimeToken["suffix"];
  const strong = groups[`s${n}`] !== undefined || suffix !== undefined;
  const meridiem = suffix === "am" || suffix === "pm";
  const valid = minutes <= 59 && (meridiem ? hour >= 1 && hour <= 12 : hour <= 24 && (hour < 24 || minutes === 0));
  return { hour, minutes, suffix, strong, valid };
}

function minuteOfDay(hour: number, minutes: number, suffix: TimeToken["suffix"]): number {
  let h = hour;
  if (suffix === "pm" && h < 12) h += 12;
  else if (suffix === "am" && h === 12) h = 0;
  return h * 60 + minutes;
}

function tokenMinute(token: TimeToken): number {
  return minuteOfDay(token.hour, token.minutes, token.suffix);
}

/** Start and end minute of a range of two tokens; the end may pass midnight. */
function rangeMinutes(first: TimeToken, second: TimeToken): [number, number] {
  let end = tokenMinute(second);
  let start = tokenMinute(first);
  if (first.suffix === undefined && first.hour <= 12 && (second.suffix === "am" || second.suffix === "pm")) {
    start = minuteOfDay(first.hour, first.minutes, second.suffix);
    // "11-1pm" starts in the morning: taking "pm" would start after its own end.
    if (second.suffix === "pm" && start >= end && tokenMinute(first) < end) start = tokenMinute(first);
  }
  if (first.suffix === undefined && second.suffix === undefined && !first.strong && !second.strong && first.hour < 7) {
    start += 720;
    end += 720;
  }
  if (end <= start) {
    if (end + 720 > start && second.hour < 12 && second.suffix === undefined) end += 720;
    else end += 1440;
  }
  return [start, end];
}

/** Local midnight of a date, or undefined when the date does not exist. */
function realDate(year: number, month: number, day: number): number | undefined {
  const d = new Date(2000, 0, 1, 0, 0, 0, 0);
  d.setFullYear(year, month, day);
  if (d.getFullYear() !== year || d.getMonth() !== month || d.getDate() !== day) return undefined;
  return startOfDay(d.getTime());
}

/** A named date: with a year as given (two digits mean 20xx); without one, the next such date from today on. */
function namedDate(day: number, month: number, yearText: string | undefined, today: number): number | undefined {
  if (yearText !== undefined) {
    let year = Number(yearText);
    if (year < 100) year += 2000;
    return realDate(year, month, day);
  }
  const year = new Date(today).getFullYear();
  const thisYear = realDate(year, month, day);
  if (thisYear !== undefined && thisYear >= today) return thisYear;
  return realDate(year + 1, month, day);
}

function nextWeekday(today: number, weekday: number, next: boolean): number {
  let ahead = (weekday - new Date(today).getDay() + 7) % 7;
  if (ahead === 0 && next) ahead = 7;
  return dayStartAfter(today, ahead);
}

/** The first day from today on, in this month or the next 12, whose day of month is `day`. */
function dayOfMonth(today: number, day: number): number | undefined {
  const t = new Date(today);
  for (let step = 0; step <= 12; step++) {
    const month = new Date(t.getFullYear(), t.getMonth() + step, 1);
    const date = realDate(month.getFullYear(), month.getMonth(), day);
    if (date !== undefined && date >= today) return date;
  }
  return undefined;
}

function projectForTag(tag: string, projects: readonly Project[]): Project | undefined {
  const squash = (text: string) => foldForMatching(text).replace(/\s+/g, "");
  return (
    projects.find((p) => squash(p.name) === tag) ??
    projects.find((p) => squash(p.name).startsWith(tag)) ??
    projects.find((p) => p.client !== undefined && squash(p.client).startsWith(tag))
  );
}

function decimal(text: string): number {
  return Number(text.replace(",", "."));
}

function findProject(scan: QuickAddScanner, projects: readonly Project[]): string | undefined {
  const open = projects.filter((p) => !p.archived);
  let found: Project | undefined;
  scan.take(patterns.project, (m) => {
    found = projectForTag(m[1]!, open);
    return found !== undefined;
  });
  return found?.id;
}

function findDuration(scan: QuickAddScanner): number | undefined {
  let m = scan.take(patterns.durationLead);
  if (m) {
    const n = decimal(m.groups!.n!);
    const hours = /^h/.test(m.groups!.u!);
    return Math.round(hours ? n * 60 + Number(m.groups!.more ?? 0) : n);
  }
  m = scan.take(patterns.durationMinutes);
  if (m) return Number(m.groups!.n);
  // After a time lead word the number is a time ("às 3 horas", "às 9.30h"), not a length;
  // a fraction that is no clock ("às 1,5h") stays a length.
  m = scan.take(
    patterns.durationHours,
    (match, folded) =>
      !afterHourLead.test(folded.slice(0, match.index)) ||
      (match.groups!.d !== undefined && !/^\d+\.\d\d$/.test(match.groups!.d)),
  );
  if (m) return Math.round(decimal(m.groups!.n ?? m.groups!.d!) * 60);
  return undefined;
}

function findDate(scan: QuickAddScanner, today: number): number | undefined {
  if (scan.take(patterns.dayAfterTomorrow)) return dayStartAfter(today, 2);
  if (scan.take(patterns.tomorrow)) return nextDayStart(today);
  if (scan.take(patterns.today)) return today;
  let m = scan.take(patterns.inDays);
  if (m) return dayStartAfter(today, Number(m.groups!.n));
  if (scan.take(patterns.nextWeek)) return nextWeekday(today, 1, true);
  m = scan.take(patterns.weekday);
  if (m) return nextWeekday(today, weekdayWords[m.groups!.w!]!, m.groups!.next !== undefined);

  let date: number | undefined;
  const named = (day: number, month: number, year: string | undefined) => {
    date = namedDate(day, month, year, today);
    return date !== undefined;
  };
  if (
    scan.take(patterns.numericDate, (match, folded) => {
      const g = match.groups!;
      // "às 9.05" is five past nine, not the ninth of May.
      if (g.sep === "." && g.y === undefined && afterTimeLead.test(folded.slice(0, match.index))) return false;
      return named(Number(g.d), Number(g.m) - 1, g.y);
    })
  ) {
    return date;
  }
  if (scan.take(patterns.dayMonth, (match) => named(Number(match.groups!.d), monthWords.get(match.groups!.mw!)!, match.groups!.y))) {
    return date;
  }
  if (scan.take(patterns.monthDay, (match) => named(Number(match.groups!.d), monthWords.get(match.groups!.mw!)!, match.groups!.y))) {
    return date;
  }
  if (
    scan.take(patterns.dayOfMonth, (match) => {
      date = dayOfMonth(today, Number(match.groups!.d));
      return date !== undefined;
    })
  ) {
    return date;
  }
  return undefined;
}

interface FoundTime {
  start: number;
  /** End minute of a range (may pass 1440). */
  end?: number;
}

function findTime(scan: QuickAddScanner): FoundTime | undefined {
  let range: [number, number] | undefined;
  const takeRange = (pattern: RegExp, needStrong: boolean) =>
    scan.take(pattern, (match) => {
      const first = readToken(match.groups!, 1);
      const second = readToken(match.groups!, 2);
      if (!first.valid || !second.valid || (needStrong && !first.strong && !second.strong)) return false;
      range = rangeMinutes(first, second);
      return true;
    });
  if (takeRange(patterns.leadRange, false) || takeRange(patterns.bareRange, true)) {
    return { start: range![0], end: range![1] };
  }

  let single: number | undefined;
  const takeSingle = (pattern: RegExp, needStrong: boolean) =>
    scan.take(pattern, (match) => {
      const token = readToken(match.groups!, 1);
      if (!token.valid || (needStrong && !token.strong)) return false;
      let minute = tokenMinute(token);
      if (match.groups!.ph !== undefined) {
        if (minute < 720) minute += 720;
      } else if (!token.strong && token.hour >= 1 && token.hour <= 6) {
        minute += 720;
      }
      single = minute;
      return true;
    });
  if (takeSingle(patterns.leadTime, false) || takeSingle(patterns.strongTime, true)) return { start: single! };

  if (scan.take(patterns.noon)) return { start: 720 };
  if (scan.take(patterns.midnight)) return { start: 0 };
  return undefined;
}

function findShortDuration(scan: QuickAddScanner): number | undefined {
  const m = scan.take(patterns.shortDuration, (match) => Number(match.groups!.h) <= 12 && Number(match.groups!.m ?? 0) < 60);
  return m ? Number(m.groups!.h) * 60 + Number(m.groups!.m ?? 0) : undefined;
}

function findLocation(scan: QuickAddScanner): string | undefined {
  const at = scan.foldedLine.search(patterns.location);
  if (at < 0) return undefined;
  const rest = scan.line.slice(at + 1).replace(/\s+/g, " ").trim();
  if (rest === "") return undefined;
  scan.blank(at, scan.line.length);
  return rest;
}

export function cleanTitle(text: string): string {
  let title = text.replace(/\s+/g, " ").trim();
  for (let round = 0; round < 4; round++) {
    const before = title;
    title = title.replace(edgeRuns, "").replace(trailingConnector, "");
    if (title === before) break;
  }
  return title;
}

/** Start of the next whole local half hour; now itself when it is one. */
function nextHalfHour(now: number): number {
  const d = new Date(now);
  if (d.getMinutes() % 30 === 0 && d.getSeconds() === 0 && d.getMilliseconds() === 0) return now;
  d.setSeconds(0, 0);
  d.setMinutes(Math.floor(d.getMinutes() / 30) * 30 + 30);
  return d.getTime();
}

export function parseQuickAdd(line: string, now: number, defaultDuration: number, projects: readonly Project[]): QuickAddResult {
  const today = startOfDay(now);
  const fallback = defaultDuration > 0 ? defaultDuration : 60;
  const scan = new QuickAddScanner(line);

  const projectId = findProject(scan, projects);
  const allDay = scan.take(patterns.allDay) !== null;
  let duration = findDuration(scan);
  const date = findDate(scan, today);
  const time = findTime(scan);
  if (time && duration === undefined) duration = findShortDuration(scan);
  const location = findLocation(scan);
  const title = cleanTitle(scan.line);

  const result: QuickAddResult = { title, start: 0, end: 0, allDay: false, hasDate: date !== undefined, hasTime: time !== undefined };
  if (location !== undefined) result.location = location;
  if (projectId !== undefined) result.projectId = projectId;

  if (allDay || (date !== undefined && !time)) {
    result.start = date ?? today;
    result.end = nextDayStart(result.start);
    result.allDay = true;
    return result;
  }
  if (time) {
    let day = date ?? today;
    if (date === undefined && atMinutes(today, time.start) < now - 15 * MINUTE) day = nextDayStart(today);
    const minutes = time.end !== undefined ? time.end - time.start : (duration ?? fallback);
    result.start = atMinutes(day, time.start);
    result.end = result.start + Math.max(5, minutes) * MINUTE;
  } else {
    result.start = nextHalfHour(now);
    result.end = result.start + (duration ?? fallback) * MINUTE;
  }
  result.durationMin = Math.round((result.end - result.start) / MINUTE);
  return result;
}
