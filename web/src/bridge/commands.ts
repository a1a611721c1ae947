// One wrapper per host command. Outside the application some wrappers answer
// with a browser fallback so that the pages still work as plain web pages; the
// others fail with the text of `invokeCommand`.
import { inApp, invokeCommand } from "./host";
import type { AccountSummary, FetchResponse, ToastRequest, TrayUpdate } from "./types";

/** Browser storage key of a store document. */
export function storageKey(name: string): string {
  return `orvalis:${name}`;
}

function browserStorage(): Storage {
  return globalThis.localStorage;
}

/** Keys whose value is absent are left out of the argument object. */
function present(args: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(args).filter(([, value]) => value !== undefined && value !== null));
}

function call<T>(cmd: Parameters<typeof invokeCommand>[0], args?: Record<string, unknown>): Promise<T> {
  return invokeCommand(cmd, args) as Promise<T>;
}

/** Outside the application: answer `value` without calling anything. */
function orFallback<T>(value: () => T, run: () => Promise<T>): Promise<T> {
  if (inApp) return run();
  try {
    return Promise.resolve(value());
  } catch (failure) {
    return Promise.reject(failure);
  }
}

export const hostCommands = {
  storeRead: (name: string): Promise<string | null> =>
    orFallback(
      () => browserStorage().getItem(storageKey(name)),
      () => call<string | null>("store_read", { name }),
    ),
  storeWrite: (name: string, content: string): Promise<void> =>
    orFallback(
      () => browserStorage().setItem(storageKey(name), content),
      () => call<void>("store_write", { name, content }),
    ),
  dataDir: (): Promise<string> => call("data_dir"),
  oauthConnect: (
    provider: "google" | "microsoft",
    clientId: string,
    clientSecret?: string | null,
    tenant?: string | null,
  ): Promise<AccountSummary> => call("oauth_connect", present({ provider, clientId, clientSecret, tenant })),
  oauthCancel: (): Promise<void> => call("oauth_cancel"),
  accountRemove: (id: string): Promise<void> => call("account_remove", { id }),
  accountList: (): Promise<AccountSummary[]> => call("account_list"),
  outlookSync: (start: string, end: string, autostart: boolean): Promise<string> =>
    call("outlook_sync", { start, end, autostart }),
  outlookAction: (
    action: string,
    entryId: string,
    storeId: string | null | undefined,
    start: string | null | undefined,
    autostart: boolean,
  ): Promise<string> => call("outlook_action", present({ action, entryId, storeId, start, autostart })),
  setGlobalHotkeys: (enabled: boolean): Promise<string[]> =>
    orFallback(
      () => [],
      () => call<string[]>("set_global_hotkeys", { enabled }),
    ),
  vessoraShare: (body: unknown): Promise<FetchResponse> => call("vessora_share", { body }),
  /** A text stores the key; null removes the stored one. */
  vessoraSetKey: (key: string | null): Promise<void> => call("vessora_set_key", { key }),
  vessoraHasKey: (): Promise<boolean> =>
    orFallback(
      () => false,
      () => call<boolean>("vessora_has_key"),
    ),
  setWindowTheme: (dark: boolean): Promise<void> =>
    orFallback(
      () => undefined,
      () => call<void>("set_window_theme", { dark }),
    ),
  showToast: (req: ToastRequest): Promise<void> =>
    orFallback(
      () => undefined,
      () => call<void>("show_toast", { req }),
    ),
  updateTray: (update: TrayUpdate): Promise<void> =>
    orFallback(
      () => undefined,
      () => call<void>("update_tray", { update }),
    ),
  appReady: (): Promise<void> =>
    orFallback(
      () => undefined,
      () => call<void>("app_ready"),
    ),
  setCloseToTray: (enabled: boolean): Promise<void> =>
    orFallback(
      () => undefined,
      () => call<void>("set_close_to_tray", { enabled }),
    ),
  setAutostart: (enabled: boolean): Promise<void> => call("set_autostart", { enabled }),
  getAutostart: (): Promise<boolean> =>
    orFallback(
      () => false,
      () => call<boolean>("get_autostart"),
    ),
  exportFile: (fileName: string, content: string): Promise<string> => call("export_file", { fileName, content }),
  revealPath: (path: string): Promise<void> => call("reveal_path", { path }),
  openReminderWindow: (): Promise<void> =>
    orFallback(
      () => undefined,
      () => call<void>("open_reminder_window"),
    ),
  closeReminderWindow: (): Promise<void> =>
    orFallback(
      () => undefined,
      () => call<void>("close_reminder_window"),
    ),
  focusMain: (): Promise<void> =>
    orFallback(
      () => undefined,
      () => call<void>("focus_main"),
    ),
  quitApp: (): Promise<void> => call("quit_app"),
};

export type HostCommands = typeof hostCommands;
