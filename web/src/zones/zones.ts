// Time zones through the platform's date formatter: no zone database of our own.
// Instants are epoch ms; offsets are minutes east of Greenwich.
import type { Clock } from "../store/settings";

export interface WallParts {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
  /** 0 Sunday to 6 Saturday. */
  weekday: number;
}

/**
 * Old ids and the current names of the same zones. The date formatters of
 * WebKit, Chromium and Node report a zone by its CLDR id, which for these
 * zones is still the name that the IANA database moved to its "backward" file
 * (renames only; links that merge two places are left alone).
 */
export const legacyZoneIds: Readonly<Record<string, string>> = {
  "Africa/Asmera": "Africa/Asmara",
  "America/Buenos_Aires": "America/Argentina/Buenos_Aires",
  "America/Catamarca": "America/Argentina/Catamarca",
  "America/Coral_Harbour": "America/Atikokan",
  "America/Cordoba": "America/Argentina/Cordoba",
  "America/Godthab": "America/Nuuk",
  "America/Indianapolis": "America/Indiana/Indianapolis",
  "America/Jujuy": "America/Argentina/Jujuy",
  "America/Louisville": "America/Kentucky/Louisville",
  "America/Mendoza": "America/Argentina/Mendoza",
  "Asia/Calcutta": "Asia/Kolkata",
  "Asia/Katmandu": "Asia/Kathmandu",
  "Asia/Rangoon": "Asia/Yangon",
  "Asia/Saigon": "Asia/Ho_Chi_Minh",
  "Atlantic/Faeroe": "Atlantic/Faroe",
  "Europe/Kiev": "Europe/Kyiv",
  "Pacific/Enderbury": "Pacific/Kanton",
  "Pacific/Ponape": "Pacific/Pohnpei",
  "Pacific/Truk": "Pacific/Chuuk",
};

/** The current name of a legacy zone id; any other id unchanged. */
export function canonicalZone(id: string): string {
  return Object.hasOwn(legacyZoneIds, id) ? legacyZoneIds[id]! : id;
}

/** Whether two zone ids name the same zone, old names included. */
export function sameZone(a: string, b: string): boolean {
  return canonicalZone(a) === canonicalZone(b);
}

function resolveLocalZone(): string {
  try {
    return canonicalZone(new Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC");
  } catch {
    return "UTC";
  }
}

/** The computer's zone, fixed when the page loads. */
export const localZone: string = resolveLocalZone();

const formatters = new Map<string, Intl.DateTimeFormat>();

function zoneFormatter(zone: string): Intl.DateTimeFormat {
  let formatter = formatters.get(zone);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat("en-US", {
      timeZone: zone,
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
      weekday: "short",
    });
    formatters.set(zone, formatter);
  }
  return formatter;
}

const weekdays = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

/** Wall-clock parts of the instant in the zone. */
export function wallParts(instant: number, zone: string): WallParts {
  const parts: WallParts = { year: 0, month: 0, day: 0, hour: 0, minute: 0, second: 0, weekday: 0 };
  for (const part of zoneFormatter(zone).formatToParts(instant)) {
    switch (part.type) {
      case "year":
      case "month":
      case "day":
      case "minute":
      case "second":
        parts[part.type] = Number(part.value);
        break;
      case "hour":
        // Some formatters write midnight as 24.
        parts.hour = Number(part.value) % 24;
        break;
      case "weekday":
        parts.weekday = Math.max(0, weekdays.indexOf(part.value));
        break;
    }
  }
  return parts;
}

/** The wall time read as if it were UTC (years below 100 kept as they are). */
function wallAsUtc(year: number, month: number, day: number, hour: number, minute: number, second: number): number {
  const d = new Date(0);
  d.setUTCFullYear(year, month - 1, day);
  d.setUTCHours(hour, minute, second, 0);
  return d.getTime();
}

/** The zone's offset at the instant, in minutes. */
export function zoneOffset(zone: string, instant: number = Date.now()): number {
  const whole = Math.floor(instant / 1000) * 1000;
  const p = wallParts(whole, zone);
  return Math.round((wallAsUtc(p.year, p.month, p.day, p.hour, p.minute, p.second) - whole) / 60_000);
}

/**
 * The instant of a wall time in the zone. Two passes: the second corrects the
 * first where the offset changes between the guess and the answer. A skipped
 * wall time lands on the offset before the change; a repeated one on the later
 * of its two instants east of Greenwich and on the earlier one west of it.
 */
export function zonedToUtc(
  year: number,
  month: number,
  day: number,
  hour: number,
  minute: number,
  second: number,
  zone: string,
): number {
  const asUtc = wallAsUtc(year, month, day, hour, minute, second);
  const first = zoneOffset(zone, asUtc);
  let instant = asUtc - first * 60_000;
  const corrected = zoneOffset(zone, instant);
  if (corrected !== first) instant = asUtc - corrected * 60_000;
  return instant;
}

const validity = new Map<string, boolean>();

/** Whether the platform's formatter accepts the zone id; answers are kept. */
export function isValidZone(zone: string | null | undefined): boolean {
  if (!zone) return false;
  const known = validity.get(zone);
  if (known !== undefined) return known;
  let valid: boolean;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: zone });
    valid = true;
  } catch {
    valid = false;
  }
  validity.set(zone, valid);
  return valid;
}

export const windowsZoneMap: readonly (readonly [windows: string, iana: string])[] = [
  ["GMT Standard Time", "Europe/London"],
  ["Greenwich Standard Time", "Atlantic/Reykjavik"],
  ["W. Europe Standard Time", "Europe/Berlin"],
  ["Romance Standard Time", "Europe/Paris"],
  ["Central Europe Standard Time", "Europe/Budapest"],
  ["Central European Standard Time", "Europe/Warsaw"],
  ["E. Europe Standard Time", "Europe/Chisinau"],
  ["FLE Standard Time", "Europe/Kyiv"],
  ["GTB Standard Time", "Europe/Bucharest"],
  ["Russian Standard Time", "Europe/Moscow"],
  ["Turkey Standard Time", "Europe/Istanbul"],
  ["Azores Standard Time", "Atlantic/Azores"],
  ["Cape Verde Standard Time", "Atlantic/Cape_Verde"],
  ["Morocco Standard Time", "Africa/Casablanca"],
  ["W. Central Africa Standard Time", "Africa/Lagos"],
  ["South Africa Standard Time", "Africa/Johannesburg"],
  ["E. Africa Standard Time", "Africa/Nairobi"],
  ["Egypt Standard Time", "Africa/Cairo"],
  ["Israel Standard Time", "Asia/Jerusalem"],
  ["Arab Standard Time", "Asia/Riyadh"],
  ["Arabian Standard Time", "Asia/Dubai"],
  ["India Standard Time", "Asia/Kolkata"],
  ["SE Asia Standard Time", "Asia/Bangkok"],
  ["Singapore Standard Time", "Asia/Singapore"],
  ["China Standard Time", "Asia/Shanghai"],
  ["Tokyo Standard Time", "Asia/Tokyo"],
  ["Korea Standard Time", "Asia/Seoul"],
  ["W. Australia Standard Time", "Australia/Perth"],
  ["AUS Eastern Standard Time", "Australia/Sydney"],
  ["New Zealand Standard Time", "Pacific/Auckland"],
  ["Eastern Standard Time", "America/New_York"],
  ["Central Standard Time", "America/Chicago"],
  ["Mountain Standard Time", "America/Denver"],
  ["US Mountain Standard Time", "America/Phoenix"],
  ["Pacific Standard Time", "America/Los_Angeles"],
  ["Alaskan Standard Time", "America/Anchorage"],
  ["Hawaiian Standard Time", "Pacific/Honolulu"],
  ["Atlantic Standard Time", "America/Halifax"],
  ["Canada Central Standard Time", "America/Regina"],
  ["Central Standard Time (Mexico)", "America/Mexico_City"],
  ["SA Pacific Standard Time", "America/Bogota"],
  ["Pacific SA Standard Time", "America/Santiago"],
  ["Argentina Standard Time", "America/Argentina/Buenos_Aires"],
  ["E. South America Standard Time", "America/Sao_Paulo"],
  ["UTC", "UTC"],
  ["Coordinated Universal Time", "UTC"],
];

/** Every zone id the platform knows; without a list, the zones of the Windows table. */
export function zoneList(): string[] {
  const supported = (Intl as { supportedValuesOf?: (key: string) => string[] }).supportedValuesOf;
  let zones: string[] = [];
  try {
    zones = typeof supported === "function" ? supported("timeZone") : [];
  } catch {
    zones = [];
  }
  return zones.length > 0 ? zones : windowsZoneMap.map(([, iana]) => iana);
}

/** The part after the last "/", underscores as spaces. */
export function cityName(zone: string): string {
  return zone.slice(zone.lastIndexOf("/") + 1).replace(/_/g, " ");
}

/** The label of the first clock in the zone, else the city name. */
export function zoneLabel(zone: string, clocks: readonly Pick<Clock, "tz" | "label">[]): string {
  return clocks.find((clock) => sameZone(clock.tz, zone))?.label ?? cityName(canonicalZone(zone));
}

const minus = "\u2212";

function hoursAndMinutes(minutes: number): [hours: number, rest: number] {
  const abs = Math.abs(Math.round(minutes));
  return [Math.floor(abs / 60), abs % 60];
}

/** UTC+1, UTC−3, UTC+5:30, UTC+0 */
export function utcOffsetText(minutes: number): string {
  const [hours, rest] = hoursAndMinutes(minutes);
  const sign = minutes < 0 ? minus : "+";
  return `UTC${sign}${hours}${rest ? `:${String(rest).padStart(2, "0")}` : ""}`;
}

/** ±0 h, +1 h, −3 h, +5 h 30 */
export function offsetDiffText(minutes: number): string {
  if (Math.round(minutes) === 0) return "±0 h";
  const [hours, rest] = hoursAndMinutes(minutes);
  const sign = minutes < 0 ? minus : "+";
  return `${sign}${hours} h${rest ? ` ${String(rest).padStart(2, "0")}` : ""}`;
}

const isLetter = (c: string) => (c >= "a" && c <= "z") || (c >= "A" && c <= "Z");
const isNamePart = (c: string) => isLetter(c) || c === "_";

/**
 * The longest IANA-like ending of the text: letters "/" name, optionally
 * followed by "/" name, where a name is letters and "_". Scanned from the end
 * so the cost stays linear in the length of the text.
 */
function ianaEnding(text: string): string | undefined {
  // Start of the run of name characters that ends just before `end`.
  const runStart = (end: number, accept: (c: string) => boolean) => {
    let i = end;
    while (i > 0 && accept(text[i - 1])) i--;
    return i;
  };
  const lastStart = runStart(text.length, isNamePart);
  if (lastStart === text.length || lastStart === 0 || text[lastStart - 1] !== "/") return undefined;
  const slash = lastStart - 1;
  const middleStart = runStart(slash, isNamePart);
  if (middleStart < slash && middleStart > 0 && text[middleStart - 1] === "/") {
    const firstStart = runStart(middleStart - 1, isLetter);
    if (firstStart < middleStart - 1) return text.slice(firstStart);
  }
  const firstStart = runStart(slash, isLetter);
  return firstStart < slash ? text.slice(firstStart) : undefined;
}

/** An IANA zone id for a zone name found in a feed or a provider answer. */
export function resolveZoneName(name: string | null | undefined): string | undefined {
  if (!name) return undefined;
  let text = name;
  if (text.startsWith('"')) text = text.slice(1);
  if (text.endsWith('"')) text = text.slice(0, -1);
  text = text.trim();
  if (isValidZone(text)) return text;
  const windows = windowsZoneMap.find(([windowsName]) => windowsName === text);
  if (windows) return windows[1];
  const ending = ianaEnding(text);
  return ending !== undefined && isValidZone(ending) ? ending : undefined;
}

/** The Windows name of the zone (the computer's by default), else the zone itself. */
export function windowsZoneName(zone: string = localZone): string {
  return windowsZoneMap.find(([, iana]) => sameZone(iana, zone))?.[0] ?? zone;
}
