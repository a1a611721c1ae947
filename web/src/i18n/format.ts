// Date, time and duration texts in the current locale.
import { dayDiff } from "./dates";
import { currentLocale, isHour12, translate } from "./translate";

const formatters = new Map<string, Intl.DateTimeFormat>();

/** A formatter for the current locale and these options, kept for the life of the page. */
export function dateFormatter(options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const locale = currentLocale();
  const key = locale + JSON.stringify(options);
  let formatter = formatters.get(key);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, formatter);
  }
  return formatter;
}

export function formatDate(instant: number, options: Intl.DateTimeFormatOptions): string {
  return dateFormatter(options).format(instant);
}

// The time formatters by locale, clock and zone: every block of the grid asks for
// two times, so the options are not built and keyed again on each call.
const timeFormatters = new Map<string, Intl.DateTimeFormat>();

export function formatTime(instant: number, zone?: string): string {
  const hour12 = isHour12();
  const key = `${currentLocale()}|${hour12}|${zone ?? ""}`;
  let formatter = timeFormatters.get(key);
  if (!formatter) {
    const options: Intl.DateTimeFormatOptions = hour12
      ? { hour: "2-digit", minute: "2-digit", hour12: true }
      : // h23, not hour12: false, which some engines render as 24:00 at midnight.
        { hour: "2-digit", minute: "2-digit", hourCycle: "h23" };
    if (zone) options.timeZone = zone;
    formatter = dateFormatter(options);
    timeFormatters.set(key, formatter);
  }
  return formatter.format(instant);
}

export function hourLabel(hour: number): string {
  if (!isHour12()) return `${String(hour).padStart(2, "0")}:00`;
  return `${hour % 12 === 0 ? 12 : hour % 12} ${hour < 12 ? "AM" : "PM"}`;
}

export function formatTimeRange(start: number, end: number, zone?: string): string {
  return `${formatTime(start, zone)}–${formatTime(end, zone)}`;
}

function dropFirstStop(text: string): string {
  return text.replace(".", "");
}

export function weekdayShort(instant: number): string {
  return dropFirstStop(formatDate(instant, { weekday: "short" }));
}

export function weekdayShortInZone(instant: number, zone: string): string {
  return dropFirstStop(formatDate(instant, { weekday: "short", timeZone: zone })).slice(0, 3);
}

export function monthShort(instant: number): string {
  return dropFirstStop(formatDate(instant, { month: "short" }));
}

export function dayMonthText(instant: number, withYear: boolean): string {
  const d = new Date(instant);
  const text = `${d.getDate()} ${monthShort(instant)}`;
  return withYear ? `${text} ${d.getFullYear()}` : text;
}

/** 3–9 Dec 2024 · 28 Nov – 4 Dec 2024 · 30 Dec 2024 – 2 Jan 2025 */
export function dateRangeText(a: number, b: number): string {
  const da = new Date(a);
  const db = new Date(b);
  if (da.getFullYear() !== db.getFullYear()) {
    return `${dayMonthText(a, true)} – ${dayMonthText(b, true)}`;
  }
  if (da.getMonth() !== db.getMonth()) {
    return `${dayMonthText(a, false)} – ${dayMonthText(b, true)}`;
  }
  return `${da.getDate()}–${dayMonthText(b, true)}`;
}

/** 45 min · 1 h · 1 h 05 · 2 h 30 */
export function durationText(minutes: number): string {
  const total = Math.round(minutes);
  if (total < 60) return `${total} min`;
  const hours = Math.floor(total / 60);
  const rest = total % 60;
  return rest === 0 ? `${hours} h` : `${hours} h ${String(rest).padStart(2, "0")}`;
}

export function relativeDayText(instant: number, now: number = Date.now()): string {
  switch (dayDiff(now, instant)) {
    case 0:
      return translate("clock.today");
    case 1:
      return translate("clock.tomorrow");
    case -1:
      return translate("clock.yesterday");
    default:
      return formatDate(instant, { weekday: "short", day: "numeric", month: "short" });
  }
}
