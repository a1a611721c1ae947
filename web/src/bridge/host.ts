// The only module that touches the object the host injects into its own pages.

export interface HostWindow {
  label: string;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  hide(): Promise<void>;
  show(): Promise<void>;
  setFocus(): Promise<void>;
  setSize(width: number, height: number): Promise<void>;
  setAlwaysOnTop(on: boolean): Promise<void>;
  isMaximized(): Promise<boolean>;
  onResized(cb: () => void): Promise<() => void>;
  startDragging(): Promise<void>;
}

export interface HostObject {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (e: { payload: unknown }) => void): Promise<() => void>;
  emitTo(label: string, event: string, payload: unknown): Promise<void>;
  window: HostWindow;
}

declare global {
  interface Window {
    orvalisHost?: HostObject;
  }
}

// The host injects its object at document start, before any page script runs.
const host: HostObject | undefined = typeof window !== "undefined" ? window.orvalisHost : undefined;

export const inApp: boolean = host !== undefined;

/** Names of the commands the host answers. */
export type HostCommandName =
  | "store_read"
  | "store_write"
  | "data_dir"
  | "export_file"
  | "reveal_path"
  | "open_link"
  | "show_toast"
  | "update_tray"
  | "set_window_theme"
  | "set_close_to_tray"
  | "set_autostart"
  | "get_autostart"
  | "set_global_hotkeys"
  | "app_ready"
  | "focus_main"
  | "quit_app"
  | "open_reminder_window"
  | "close_reminder_window"
  | "fit_reminder_window"
  | "http_fetch"
  | "api_fetch"
  | "oauth_connect"
  | "oauth_cancel"
  | "account_list"
  | "account_remove"
  | "vessora_share"
  | "vessora_set_key"
  | "vessora_has_key"
  | "outlook_sync"
  | "outlook_action";

/**
 * Calls a host command. A host failure rejects with the host's text (a string,
 * not an Error); outside the application every call rejects with an Error.
 */
export function invokeCommand(cmd: HostCommandName, args?: Record<string, unknown>): Promise<unknown> {
  if (!host) return Promise.reject(new Error(`Comando ${cmd} indisponível fora da aplicação`));
  return host.invoke(cmd, args ?? {});
}

/** The text to show for any failure: a host text, an Error or anything thrown. */
export function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  if (failure && typeof failure === "object" && typeof (failure as { message?: unknown }).message === "string") {
    return (failure as { message: string }).message;
  }
  return String(failure);
}

export type HostEventName = "tray-action" | "open-event" | "reminders:update" | "reminders:ready" | "reminders:action";
export type WindowLabel = "main" | "reminder";

/**
 * Subscribes to a host event, whatever window it is addressed to. Resolves with
 * the function that ends the subscription. Outside the application no event can
 * arrive, so the subscription does nothing.
 */
export function subscribe(event: HostEventName, handler: (e: { payload: unknown }) => void): Promise<() => void> {
  if (!host) return Promise.resolve(() => undefined);
  return host.listen(event, handler);
}

/** Sends an event to the window with that label; failures are ignored. */
export function sendToWindow(label: WindowLabel, event: HostEventName, payload: unknown): Promise<void> {
  if (!host) return Promise.resolve();
  return host.emitTo(label, event, payload).catch(() => undefined);
}

/** Operations on the page's own window; outside the application they do nothing. */
export const ownWindow = {
  minimize(): Promise<void> {
    return host ? host.window.minimize() : Promise.resolve();
  },
  toggleMaximize(): Promise<void> {
    return host ? host.window.toggleMaximize() : Promise.resolve();
  },
  close(): Promise<void> {
    return host ? host.window.close() : Promise.resolve();
  },
  isMaximized(): Promise<boolean> {
    return host ? host.window.isMaximized() : Promise.resolve(false);
  },
  onResized(cb: () => void): Promise<() => void> {
    return host ? host.window.onResized(cb) : Promise.resolve(() => undefined);
  },
};

// Elements marked with data-drag-region move the window: the host handles them itself.
