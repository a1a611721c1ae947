// The palette commands bound to the program's actions, and what running a
// palette entry or a window shortcut does.
import { exportIcs } from "../adapters/icsFiles";
import { openBookmark } from "../bookmarks/actions";
import { hostCommands } from "../bridge/commands";
import { newEventDraft, openEditor, stepCursor } from "../calendar/actions";
import { eventActions } from "../events/eventActions";
import { startOfDay } from "../i18n/dates";
import { translate } from "../i18n/translate";
import type { Event } from "../model/records";
import { openQuickAdd } from "../quickadd/actions";
import { muteFor } from "../reminders/mute";
import { joinNextMeeting } from "../reminders/reminderEngine";
import { syncAll } from "../sync/syncEngine";
import { openShare } from "../sharing/share";
import { patchSettings, pushToast, selectEvent, setCursor, setPage, setView } from "../store/actions";
import { clientStore } from "../store/clientStore";
import type { Bookmark } from "../store/records";
import type { ViewId } from "../store/settings";
import { commandsOf, commandTable, type PaletteCommand, type PaletteCommandId } from "./commandTable";
import type { ShortcutAction } from "./keys";

function message(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** Runs an action; a failure becomes an error notice. */
function attempt(run: () => unknown): void {
  Promise.resolve()
    .then(run)
    .catch((failure) => pushToast(message(failure), "error"));
}

export function goToday(): void {
  setPage("calendar");
  setCursor(Date.now());
}

export function showView(view: ViewId): void {
  setView(view);
}

export function openPalette(): void {
  clientStore.setState({ searchOpen: true });
}

export function closePalette(): void {
  clientStore.setState({ searchOpen: false });
}

export function openHelp(): void {
  clientStore.setState({ helpOpen: true });
}

export function closeHelp(): void {
  clientStore.setState({ helpOpen: false });
}

async function exportAgenda(): Promise<void> {
  const path = await exportIcs("visible");
  pushToast(translate("ts.exported", { p: path }), "info", {
    label: translate("set.openFolder"),
    run: () => attempt(() => hostCommands.revealPath(path)),
  });
}

// Every command has its action; a missing one fails to compile.
const commandActions: Record<PaletteCommandId, () => void> = {
  "c-today": goToday,
  "c-join": () => void joinNextMeeting().catch(() => undefined),
  "c-sync": () => void syncAll(true).catch(() => undefined),
  "c-new": () => openEditor(newEventDraft()),
  "c-mute": () => muteFor(60),
  "c-quick": openQuickAdd,
  "c-focus": () => void eventActions.findFocusTime(90),
  "c-agenda-copy": () => attempt(() => eventActions.copyAgenda(startOfDay(Date.now()))),
  "c-light": () => patchSettings({ theme: "light" }),
  "c-dark": () => patchSettings({ theme: "dark" }),
  "c-system": () => patchSettings({ theme: "system" }),
  "c-day": () => showView("day"),
  "c-week": () => showView("week"),
  "c-month": () => showView("month"),
  "c-year": () => showView("year"),
  "c-agenda": () => showView("agenda"),
  "c-planner": () => setPage("planner"),
  "c-avail": () => setPage("availability"),
  "c-ts": () => setPage("timesheet"),
  "c-notes": () => setPage("notes"),
  "c-bookmarks": () => setPage("bookmarks"),
  "c-share": () => openShare({ type: "secret", content: "", label: "" }),
  "c-export": () => attempt(exportAgenda),
  "c-help": openHelp,
  "c-settings": () => setPage("settings"),
  "c-add": () => clientStore.setState({ addOpen: true }),
};

/** The commands in the current language; made again when the language changes. */
export function paletteCommands(): PaletteCommand[] {
  return commandsOf(commandTable, commandActions);
}

/** An event found in the palette: its day on the calendar page, selected. */
export function openFoundEvent(event: Event): void {
  setPage("calendar");
  setCursor(event.start);
  selectEvent(event.id);
}

export function openFoundBookmark(bookmark: Bookmark): void {
  void openBookmark(bookmark);
}

// What each window shortcut runs; an action the program does not have yet is absent.
const shortcutRunners: { [K in ShortcutAction["kind"]]?: (action: Extract<ShortcutAction, { kind: K }>) => void } = {
  sync: () => void syncAll(true).catch(() => undefined),
  join: () => void joinNextMeeting().catch(() => undefined),
  palette: openPalette,
  today: goToday,
  view: (action) => showView(action.view),
  new: () => openEditor(newEventDraft()),
  quick: openQuickAdd,
  help: openHelp,
  step: (action) => stepCursor(action.direction),
  deselect: () => selectEvent(null),
};

export function runShortcut(action: ShortcutAction): void {
  const run = shortcutRunners[action.kind] as ((action: ShortcutAction) => void) | undefined;
  run?.(action);
}
