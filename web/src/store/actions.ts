// Small actions on the client store. Each replaces what it changes.
import { startOfDay } from "../i18n/dates";
import type { ClientStore, ClientStoreApi, PageId } from "./clientStore";
import { clientStore } from "./clientStore";
import type { NoteMeta, Source, SourceCalendar, Toast } from "./records";
import type { Settings, ViewId } from "./settings";

export const toastLimit = 4;
export const toastLifetime = { info: 3500, error: 7000 } as const;

export type SettingsPatch = Partial<Settings> | ((settings: Settings) => Partial<Settings>);

export function bindActions(store: ClientStoreApi) {
  let toastCounter = 0;

  function patchSettings(partial: SettingsPatch): void {
    store.setState((state) => {
      const patch = typeof partial === "function" ? partial(state.settings) : partial;
      return { settings: { ...state.settings, ...patch } };
    });
  }

  function updateSource(sourceId: string, patch: Partial<Source>): void {
    patchSettings((settings) => ({
      sources: settings.sources.map((source) => (source.id === sourceId ? { ...source, ...patch } : source)),
    }));
  }

  function updateCalendar(sourceId: string, calendarId: string, patch: Partial<SourceCalendar>): void {
    patchSettings((settings) => ({
      sources: settings.sources.map((source) =>
        source.id !== sourceId
          ? source
          : {
              ...source,
              calendars: (source.calendars ?? []).map((cal) => (cal.id === calendarId ? { ...cal, ...patch } : cal)),
            },
      ),
    }));
  }

  function setView(view: ViewId): void {
    store.setState((state) => ({ settings: { ...state.settings, view }, page: "calendar" }));
  }

  function setPage(page: PageId): void {
    store.setState({ page });
  }

  function setCursor(instant: number): void {
    store.setState({ cursor: startOfDay(instant) });
  }

  function selectEvent(eventId: string | null): void {
    store.setState({ selectedId: eventId });
  }

  /** Shows an in-page notice; at most four are shown, the oldest dropped first. */
  function pushToast(text: string, kind: Toast["kind"] = "info", action?: Toast["action"]): number {
    const id = ++toastCounter;
    const toast: Toast = action ? { id, text, kind, action } : { id, text, kind };
    store.setState((state) => ({ toasts: [...state.toasts.slice(-(toastLimit - 1)), toast] }));
    setTimeout(() => {
      store.setState((state) =>
        state.toasts.some((t) => t.id === id) ? { toasts: state.toasts.filter((t) => t.id !== id) } : state,
      );
    }, toastLifetime[kind]);
    return id;
  }

  /** Sets a note (kept as typed) or, when it is blank, removes it with its metadata. */
  function saveNote(eventId: string, text: string, meta?: Partial<NoteMeta>): void {
    store.setState((state) => {
      const notes = { ...state.notes };
      const noteMeta = { ...state.noteMeta };
      if (text.trim() !== "") {
        notes[eventId] = text;
        const existing = state.noteMeta[eventId];
        if (meta || existing) {
          noteMeta[eventId] = { ...existing, ...meta, updated: Date.now() } as NoteMeta;
        }
      } else {
        delete notes[eventId];
        delete noteMeta[eventId];
      }
      return { notes, noteMeta };
    });
  }

  return { patchSettings, updateSource, updateCalendar, setView, setPage, setCursor, selectEvent, pushToast, saveNote };
}

export type ClientActions = ReturnType<typeof bindActions>;

/** Functions that push unsaved edits into the store; `flushSaves` runs them first. */
export const flushHooks = new Set<() => void>();

/** Dark for "dark", light for "light", otherwise the system's colour-scheme preference. */
export function isDarkTheme(theme: string): boolean {
  if (theme === "dark") return true;
  if (theme === "light") return false;
  const media = (globalThis as { matchMedia?: (q: string) => { matches: boolean } }).matchMedia;
  return typeof media === "function" ? media("(prefers-color-scheme: dark)").matches : false;
}

export const { patchSettings, updateSource, updateCalendar, setView, setPage, setCursor, selectEvent, pushToast, saveNote } =
  bindActions(clientStore);

export type { ClientStore };
