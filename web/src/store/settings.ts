import { holdGoogleSecret } from "./googleSecret";
import type { Project, Source } from "./records";

export type ViewId = "day" | "workweek" | "week" | "month" | "year" | "agenda";

export interface Clock {
  id: string;
  label: string;
  tz: string;
  lat: number;
  lon: number;
}

export interface WeatherPlace {
  label: string;
  lat: number;
  lon: number;
  tz: string;
}

export interface ReminderSettings {
  defaults: number[];
  useEventReminders: boolean;
  popup: boolean;
  toast: boolean;
  sound: boolean;
  persistentToast: boolean;
  allDay: boolean;
  dailyBrief: boolean;
  dailyBriefAt: number;
}

export interface GoogleClientSettings {
  clientId: string;
}

export interface MicrosoftClientSettings {
  clientId: string;
  tenant: string;
}

export interface AvailabilitySettings {
  days: number;
  duration: number;
  buffer: number;
  minNoticeHours: number;
  otherTz: string | null;
  otherTzWorkHours: boolean;
  zones: string[];
}

export interface PlannerSettings {
  zones: string[];
}

export interface ShareDefaults {
  e2e: boolean;
  expiresIn: number;
  burnAfterRead: boolean;
}

export interface Settings {
  version: number;
  language: string;
  theme: string;
  accent: string;
  weekStartsOn: number;
  workStart: number;
  workEnd: number;
  workDays: number[];
  hour12: boolean;
  showWeekNumbers: boolean;
  hideDeclined: boolean;
  colorBy: "calendar" | "project";
  secondaryTz: string | null;
  hourHeight: number;
  clocks: Clock[];
  weather: WeatherPlace | null;
  units: "c" | "f";
  reminders: ReminderSettings;
  muteUntil: number;
  autostart: boolean;
  closeToTray: boolean;
  rightPanel: boolean;
  google: GoogleClientSettings;
  microsoft: MicrosoftClientSettings;
  sources: Source[];
  projects: Project[];
  eventProjects: Record<string, string | null>;
  myEmails: string[];
  view: ViewId;
  availability: AvailabilitySettings;
  planner: PlannerSettings;
  syncPastDays: number;
  syncFutureDays: number;
  defaultTarget: string;
  globalHotkeys: boolean;
  defaultDuration: number;
  vessora: ShareDefaults;
}

/** OAuth client values fixed when the pages are built; empty in this build. */
export interface BuildDefaults {
  googleClientId: string;
  microsoftClientId: string;
  microsoftTenant: string;
}

export const buildDefaults: BuildDefaults = Object.freeze({
  googleClientId: "",
  microsoftClientId: "",
  microsoftTenant: "common",
});

function deepFreeze<T>(value: T): T {
  if (value && typeof value === "object") {
    for (const inner of Object.values(value)) deepFreeze(inner);
    Object.freeze(value);
  }
  return value;
}

export const defaultLocalSource: Source = deepFreeze({
  id: "local",
  kind: "local",
  name: "Pessoal",
  color: "#7B61D1",
  enabled: true,
  countsAsBusy: true,
  reminders: true,
});

// Frozen: the store replaces settings, it never changes them in place.
export const defaultSettings: Settings = deepFreeze({
  version: 1,
  language: "pt",
  theme: "system",
  accent: "quillon",
  weekStartsOn: 1,
  workStart: 540,
  workEnd: 1080,
  workDays: [1, 2, 3, 4, 5],
  hour12: false,
  showWeekNumbers: true,
  hideDeclined: false,
  colorBy: "calendar",
  secondaryTz: null,
  hourHeight: 52,
  clocks: [
    { id: "lis", label: "Lisboa", tz: "Europe/Lisbon", lat: 38.7167, lon: -9.1333 },
    { id: "lon", label: "Londres", tz: "Europe/London", lat: 51.5085, lon: -0.1257 },
    { id: "nyc", label: "Nova Iorque", tz: "America/New_York", lat: 40.7143, lon: -74.006 },
    { id: "sao", label: "São Paulo", tz: "America/Sao_Paulo", lat: -23.5475, lon: -46.6361 },
  ],
  weather: { label: "Lisboa", lat: 38.7167, lon: -9.1333, tz: "Europe/Lisbon" },
  units: "c",
  reminders: {
    defaults: [10, 1],
    useEventReminders: true,
    popup: true,
    toast: true,
    sound: true,
    persistentToast: false,
    allDay: false,
    dailyBrief: true,
    dailyBriefAt: 510,
  },
  muteUntil: 0,
  autostart: false,
  closeToTray: true,
  rightPanel: true,
  google: { clientId: buildDefaults.googleClientId },
  microsoft: { clientId: buildDefaults.microsoftClientId, tenant: buildDefaults.microsoftTenant || "common" },
  sources: [
    defaultLocalSource,
    {
      id: "hol-PT",
      kind: "holidays",
      name: "Feriados (PT)",
      color: "#2E9E5B",
      enabled: true,
      country: "PT",
      countsAsBusy: false,
      reminders: false,
      refreshMinutes: 1440,
    },
  ],
  projects: [],
  eventProjects: {},
  myEmails: [],
  view: "week",
  availability: {
    days: 5,
    duration: 30,
    buffer: 0,
    minNoticeHours: 2,
    otherTz: null,
    otherTzWorkHours: true,
    zones: [],
  },
  planner: { zones: [] },
  syncPastDays: 60,
  syncFutureDays: 365,
  defaultTarget: "local",
  globalHotkeys: true,
  defaultDuration: 60,
  vessora: { e2e: true, expiresIn: 24, burnAfterRead: true },
});

const nestedRecords = ["reminders", "google", "microsoft", "availability", "planner", "vessora"] as const;

function asRecord(value: unknown): Record<string, unknown> {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

/**
 * The settings document as the page uses it: the defaults with the stored
 * document laid over them. A stored Google client secret becomes the held
 * secret and never stays in the result.
 */
export function mergeSettings(stored?: unknown, build: BuildDefaults = buildDefaults): Settings {
  if (stored === undefined || stored === null) return { ...defaultSettings, eventProjects: {} };
  const doc = asRecord(stored);
  const merged: Record<string, unknown> = { ...defaultSettings, ...doc };
  for (const key of nestedRecords) {
    merged[key] = { ...defaultSettings[key], ...asRecord(doc[key]) };
  }
  const google = merged.google as GoogleClientSettings & { clientSecret?: unknown };
  if (typeof google.clientSecret === "string" && google.clientSecret !== "") holdGoogleSecret(google.clientSecret);
  delete google.clientSecret;

  const settings = merged as unknown as Settings;
  if (!settings.google.clientId && build.googleClientId) {
    settings.google = { clientId: build.googleClientId };
  }
  if (!settings.microsoft.clientId && build.microsoftClientId) {
    settings.microsoft = { clientId: build.microsoftClientId, tenant: build.microsoftTenant || "common" };
  }
  const sources = Array.isArray(settings.sources) ? settings.sources : [];
  settings.sources = sources.some((s) => s?.kind === "local") ? sources : [defaultLocalSource, ...sources];
  settings.eventProjects = { ...asRecord(settings.eventProjects) } as Settings["eventProjects"];
  return settings;
}
