import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { currentLanguage, isHour12, setHour12, setLanguage } from "../i18n/translate";
import { createClientStore, initialClientState } from "../store/clientStore";
import { defaultSettings } from "../store/settings";
import { clockTick, createStartPage } from "./startPage";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 4, 6, 10, 0));
});

afterEach(() => {
  vi.useRealTimers();
  setLanguage("pt");
  setHour12(false);
});

function setup() {
  const store = createClientStore(initialClientState(Date.now(), true));
  const steps: string[] = [];
  const loadStores = vi.fn(async () => {
    steps.push("load");
    store.setState({ loaded: true, settings: { ...defaultSettings, language: "en", hour12: true } });
  });
  const watchStores = vi.fn(() => {
    steps.push(`watch:${currentLanguage()}:${isHour12()}`);
  });
  const startPage = createStartPage({ store, loadStores, watchStores });
  return { store, startPage, loadStores, watchStores, steps };
}

describe("startPage", () => {
  it("loads, applies the language and clock format, then watches the stores", async () => {
    const { startPage, steps } = setup();
    await startPage();
    expect(steps).toEqual(["load", "watch:en:true"]);
  });

  it("runs once when the root mounts twice", async () => {
    const { startPage, loadStores, watchStores } = setup();
    const first = startPage();
    const second = startPage();
    await Promise.all([first, second]);
    expect(second).toBe(first);
    expect(loadStores).toHaveBeenCalledTimes(1);
    expect(watchStores).toHaveBeenCalledTimes(1);
  });

  it("refreshes now every 15 s after the load", async () => {
    const { store, startPage } = setup();
    await startPage();
    const start = store.getState().now;
    vi.advanceTimersByTime(clockTick - 1);
    expect(store.getState().now).toBe(start);
    vi.advanceTimersByTime(1);
    expect(store.getState().now).toBe(start + clockTick);
    vi.advanceTimersByTime(clockTick);
    expect(store.getState().now).toBe(start + 2 * clockTick);
  });
});
