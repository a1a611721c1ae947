// A host object written to the bridge contract, recording every call.
import { vi } from "vitest";
import type { HostObject } from "./host";

export interface FakeHost extends HostObject {
  calls: { cmd: string; args: Record<string, unknown> | undefined }[];
  emitted: { label: string; event: string; payload: unknown }[];
  answer(cmd: string, reply: (args: Record<string, unknown> | undefined) => unknown): void;
}

export function fakeHost(): FakeHost {
  const replies = new Map<string, (args: Record<string, unknown> | undefined) => unknown>();
  const calls: FakeHost["calls"] = [];
  const emitted: FakeHost["emitted"] = [];
  const resolved = () => vi.fn(() => Promise.resolve());
  return {
    calls,
    emitted,
    answer(cmd, reply) {
      replies.set(cmd, reply);
    },
    invoke(cmd, args) {
      calls.push({ cmd, args });
      const reply = replies.get(cmd);
      try {
        return Promise.resolve(reply ? reply(args) : null);
      } catch (failure) {
        return Promise.reject(failure);
      }
    },
    listen: vi.fn(() => Promise.resolve(() => undefined)),
    emitTo(label, event, payload) {
      emitted.push({ label, event, payload });
      return Promise.resolve();
    },
    window: {
      label: "main",
      minimize: resolved(),
      toggleMaximize: resolved(),
      close: resolved(),
      hide: resolved(),
      show: resolved(),
      setFocus: resolved(),
      setSize: resolved(),
      setAlwaysOnTop: resolved(),
      isMaximized: vi.fn(() => Promise.resolve(true)),
      onResized: vi.fn(() => Promise.resolve(() => undefined)),
      startDragging: resolved(),
    },
  };
}

/** A minimal in-memory local storage. */
export function memoryStorage(initial: Record<string, string> = {}): Storage {
  const map = new Map(Object.entries(initial));
  return {
    get length() {
      return map.size;
    },
    clear: () => map.clear(),
    getItem: (key) => map.get(key) ?? null,
    key: (i) => [...map.keys()][i] ?? null,
    removeItem: (key) => void map.delete(key),
    setItem: (key, value) => void map.set(key, String(value)),
  };
}

/** Loads the bridge modules afresh, as a page with (or without) the host object would. */
export async function loadBridge(host?: HostObject, extraWindow: Record<string, unknown> = {}) {
  vi.resetModules();
  if (host || Object.keys(extraWindow).length > 0) vi.stubGlobal("window", { orvalisHost: host, ...extraWindow });
  return {
    host: await import("./host"),
    commands: await import("./commands"),
    fetch: await import("./fetch"),
    links: await import("./links"),
  };
}
