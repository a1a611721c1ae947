import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../i18n/translate";
import { bindActions } from "../store/actions";
import { createClientStore, initialClientState } from "../store/clientStore";
import type { Clock } from "../store/settings";
import { createClockActions, weatherDelay } from "./clockActions";

const lisboa: Clock = { id: "lis", label: "Lisboa", tz: "Europe/Lisbon", lat: 38.7, lon: -9.1 };
const tokyo: Clock = { id: "tyo", label: "Tóquio", tz: "Asia/Tokyo", lat: 35.7, lon: 139.7 };
const kolkata: Clock = { id: "ccu", label: "Calcutá", tz: "Asia/Calcutta", lat: 22.6, lon: 88.4 };

function setUp(clocks: Clock[] = [lisboa, tokyo, kolkata]) {
  const initial = initialClientState(0, true);
  const store = createClientStore({ ...initial, settings: { ...initial.settings, clocks } });
  const refreshWeather = vi.fn(() => Promise.reject(new Error("offline")));
  const actions = createClockActions({ store, pushToast: bindActions(store).pushToast, refreshWeather });
  const toasts = () => store.getState().toasts.map((t) => t.text);
  const clocks_ = () => store.getState().settings.clocks;
  return { store, actions, refreshWeather, toasts, clocks: clocks_ };
}

describe("adding and removing clocks", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    setLanguage("pt");
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ["lisboa beside Lisboa", { label: "lisboa", tz: "Europe/Lisbon" }, "lisboa já está nos relógios"],
    ["the current name of a stored old id", { label: "CALCUTÁ", tz: "Asia/Kolkata" }, "CALCUTÁ já está nos relógios"],
  ])("only notifies for %s", (_name, place, notice) => {
    const { actions, toasts, clocks, refreshWeather } = setUp();
    expect(actions.addClock(place)).toBe(false);
    expect(clocks()).toHaveLength(3);
    expect(toasts()).toEqual([notice]);
    vi.advanceTimersByTime(weatherDelay * 2);
    expect(refreshWeather).not.toHaveBeenCalled();
  });

  it("adds Porto in the same zone, then refreshes the weather, forced, 100 ms later", async () => {
    const { actions, toasts, clocks, refreshWeather } = setUp();
    expect(actions.addClock({ label: "Porto", tz: "Europe/Lisbon", lat: 41.15, lon: -8.61 })).toBe(true);
    const added = clocks()[3]!;
    expect(added).toMatchObject({ label: "Porto", tz: "Europe/Lisbon", lat: 41.15, lon: -8.61 });
    expect(added.id).toMatch(/^c[0-9a-z]+$/);
    expect(toasts()).toEqual(["Porto adicionado aos relógios"]);
    vi.advanceTimersByTime(weatherDelay - 1);
    expect(refreshWeather).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(refreshWeather).toHaveBeenCalledWith(true);
    // The failed refresh is swallowed.
    await vi.runAllTimersAsync();
  });

  it("adds a bare zone without coordinates", () => {
    const { actions, clocks } = setUp([]);
    actions.addClock({ label: "Chicago", tz: "America/Chicago" });
    expect(clocks()[0]).not.toHaveProperty("lat");
  });

  it("removes a clock and puts it back in its place with Anular", () => {
    const { store, actions, toasts, clocks } = setUp();
    actions.removeClock("tyo");
    expect(clocks().map((c) => c.id)).toEqual(["lis", "ccu"]);
    expect(toasts()).toEqual(["Tóquio removido dos relógios"]);
    const toast = store.getState().toasts[0]!;
    expect(toast.action?.label).toBe("Anular");
    toast.action!.run();
    expect(clocks().map((c) => c.id)).toEqual(["lis", "tyo", "ccu"]);
    // A second press finds the clock back and adds nothing.
    toast.action!.run();
    expect(clocks()).toHaveLength(3);
  });

  it("puts a clock back at the end when the list became shorter", () => {
    const { store, actions, clocks } = setUp();
    actions.removeClock("ccu");
    const undo = store.getState().toasts[0]!.action!;
    actions.removeClock("lis");
    undo.run();
    expect(clocks().map((c) => c.id)).toEqual(["tyo", "ccu"]);
  });
});
