// The rules the settings controls apply before they store a value.
import { dayStartAfter, startOfWeek } from "../i18n/dates";
import { translate } from "../i18n/translate";
import { paletteColor } from "../model/colors";
import type { Project, SourceKind } from "../model/records";
import { randomId } from "../model/text";
import type { Settings } from "../store/settings";

export const syncRangeRules = {
  past: { min: 7, fallback: 60, offeredMax: 730 },
  future: { min: 30, fallback: 365, offeredMax: 1095 },
} as const;

/** About a century: today plus or minus this many days is still a valid date. */
export const syncRangeCap = 36_500;

/**
 * The days a sync-range entry stores: an empty entry, 0 or a non-number gives
 * the default; others are raised to the minimum, taken whole and capped.
 */
export function syncRangeDays(entry: string, which: keyof typeof syncRangeRules): number {
  const rule = syncRangeRules[which];
  const n = entry.trim() === "" ? Number.NaN : Number(entry);
  if (!Number.isFinite(n) || n === 0) return rule.fallback;
  return Math.min(syncRangeCap, Math.max(rule.min, Math.trunc(n)));
}

/** The addresses of the e-mail field: pieces between commas, semicolons and blanks that hold "@". */
export function splitEmails(text: string): string[] {
  return text
    .split(/[,;\s]+/)
    .map((piece) => piece.trim())
    .filter((piece) => piece.includes("@"));
}

/** Keywords typed with commas between them. */
export function splitKeywords(text: string): string[] {
  return text
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

export const reminderMaxMinutes = 10_080;

/** The default reminders after the add form's entry: an empty entry reads 0; bad or present ones change nothing. */
export function addReminderDefault(defaults: readonly number[], entry: string): readonly number[] {
  const n = entry.trim() === "" ? 0 : Number(entry);
  if (!Number.isFinite(n) || n < 0 || n > reminderMaxMinutes || defaults.includes(n)) return defaults;
  return [...defaults, n];
}

export function reminderChips(defaults: readonly number[]): number[] {
  return defaults.slice().sort((a, b) => b - a);
}

/** Working days after a click on one chip; the list stays sorted. */
export function toggleWorkDay(days: readonly number[], day: number): number[] {
  return days.includes(day) ? days.filter((d) => d !== day) : [...days, day].sort((a, b) => a - b);
}

/** The first instants of this week's days from Monday to Sunday, whatever day the week starts on. */
export function mondayToSunday(now: number): number[] {
  const monday = startOfWeek(now, 1);
  return Array.from({ length: 7 }, (_, i) => dayStartAfter(monday, i));
}

/** A new project for the projects tab. */
export function newProject(projects: readonly Project[]): Project {
  const count = projects.length;
  return {
    id: randomId("p"),
    name: `${translate("set.newProject")} ${count + 1}`,
    color: paletteColor(count + 3),
    keywords: [],
    calendars: [],
    billable: true,
  };
}

/** The exported settings file: two-space JSON, never with a client secret. */
export function settingsExportText(settings: Settings): string {
  return JSON.stringify({ ...settings, google: { ...settings.google, clientSecret: "" } }, null, 2);
}

export const refreshChoices = [5, 10, 15, 30, 60, 180, 1440] as const;

export const defaultRefresh: Readonly<Record<SourceKind, number>> = {
  ics: 15,
  google: 5,
  microsoft: 5,
  outlook: 10,
  holidays: 1440,
  local: 0,
};

export function refreshLabel(minutes: number): string {
  return minutes < 60 ? `${minutes} min` : `${minutes / 60} h`;
}

export const sourceKindLabels: Readonly<Record<SourceKind, string>> = {
  ics: "ICS",
  google: "Google",
  microsoft: "Microsoft 365",
  outlook: "Outlook",
  holidays: "Nager.Date",
  local: "Local",
};

export const durationChoices = [15, 25, 30, 45, 50, 60, 90, 120] as const;
