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

function findHost(): HostObject | undefined {
  return typeof window !== "undefined" ? window.orvalisHost : undefined;
}

export const inApp: boolean = findHost() !== undefined;

export function invokeCommand(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
  const host = findHost();
  if (!inApp || !host) {
    return Promise.reject(new Error(`Comando ${cmd} indisponível fora da aplicação`));
  }
  return host.invoke(cmd, args ?? {});
}
