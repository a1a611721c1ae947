// The main page's state. The store library is used here and nowhere else.
import { createStore, type StoreApi } from "zustand/vanilla";
import { startOfDay } from "../i18n/dates";
import type {
  ActiveReminder,
  Bookmark,
  ClockWeather,
  Event,
  EventDraft,
  NoteMeta,
  ShareDraft,
  ShareRecord,
  SourceSync,
  Toast,
  UnreadCount,
  Weather,
} from "./records";
import { defaultSettings, type Settings } from "./settings";

export type PageId = "calendar" | "planner" | "availability" | "timesheet" | "notes" | "bookmarks" | "settings";
export type SettingsTabId =
  | "general"
  | "appearance"
  | "calendars"
  | "notifications"
  | "clocks"
  | "projects"
  | "integrations"
  | "about";

export interface ClientStore {
  loaded: boolean;
  settings: Settings;
  eventsBySource: Record<string, Event[]>;
  localEvents: Event[];
  sync: Record<string, SourceSync>;
  unread: Record<string, UnreadCount[]>;
  notes: Record<string, string>;
  noteMeta: Record<string, NoteMeta>;
  bookmarks: Bookmark[];
  shares: ShareRecord[];
  bookmarkProject: string | null;
  shareDraft: ShareDraft | null;
  weather: Weather | null;
  clockWeather: Record<string, ClockWeather>;
  online: boolean;
  now: number;
  page: PageId;
  cursor: number;
  selectedId: string | null;
  editor: EventDraft | null;
  searchOpen: boolean;
  addOpen: boolean;
  quickOpen: boolean;
  helpOpen: boolean;
  projectFilter: string | null;
  settingsTab: SettingsTabId;
  onboardingDismissed: boolean;
  activeReminders: ActiveReminder[];
  toasts: Toast[];
}

export type ClientStoreApi = StoreApi<ClientStore>;

function browserOnline(): boolean {
  const nav = (globalThis as { navigator?: { onLine?: unknown } }).navigator;
  return typeof nav?.onLine === "boolean" ? nav.onLine : true;
}

export function initialClientState(now: number = Date.now(), online: boolean = browserOnline()): ClientStore {
  return {
    loaded: false,
    settings: defaultSettings,
    eventsBySource: {},
    localEvents: [],
    sync: {},
    unread: {},
    notes: {},
    noteMeta: {},
    bookmarks: [],
    shares: [],
    bookmarkProject: null,
    shareDraft: null,
    weather: null,
    clockWeather: {},
    online,
    now,
    page: "calendar",
    cursor: startOfDay(now),
    selectedId: null,
    editor: null,
    searchOpen: false,
    addOpen: false,
    quickOpen: false,
    helpOpen: false,
    projectFilter: null,
    settingsTab: "general",
    onboardingDismissed: false,
    activeReminders: [],
    toasts: [],
  };
}

export function createClientStore(initial?: ClientStore): ClientStoreApi {
  return createStore<ClientStore>()(() => initial ?? initialClientState());
}

/** The main page's store. */
export const clientStore: ClientStoreApi = createClientStore();
