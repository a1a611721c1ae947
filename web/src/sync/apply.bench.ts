// Applying one ICS source of 10,000 events (the cache replaced, the visible
// events computed again) beside a bare sort of the same events.
import { bench, describe } from "vitest";
import { DAY, HOUR, startOfDay } from "../i18n/dates";
import { visibleEvents } from "../model/events";
import type { Event, Source } from "../model/records";
import { createClientStore, initialClientState } from "../store/clientStore";
import { defaultLocalSource, defaultSettings } from "../store/settings";
import { createSyncEngine } from "./engine";

const eventCount = 10_000;
const today = startOfDay(Date.now());
let seed = 7;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);

const feed: Source = { id: "ics-big", kind: "ics", name: "Feed", color: "#0F8B8D", enabled: true, url: "https://feed.example/big.ics" };
// A feed lists its events in no particular order.
const parsed: Event[] = Array.from({ length: eventCount }, (_, i) => {
  const start = today + Math.floor((random() - 0.3) * 400) * DAY + Math.floor(random() * 24) * HOUR;
  return { id: `ics-big:${i}:${start}`, uid: `u${i}`, sourceId: feed.id, title: `Event ${i}`, start, end: start + HOUR, allDay: false };
});

const store = createClientStore({
  ...initialClientState(Date.now(), true),
  loaded: true,
  settings: { ...defaultSettings, sources: [defaultLocalSource, feed] },
});
const never = () => new Promise<never>(() => undefined);
const engine = createSyncEngine({
  store,
  adapters: {
    fetchPublic: never,
    fetchIcs: async () => "BEGIN:VCALENDAR",
    parseIcs: () => parsed.slice(),
    fetchHolidays: never,
    outlookSync: never,
    isOutlookClosed: () => false,
    providers: {},
    unreadEntry: () => never() as never,
    fetchForecast: never,
    fetchClockWeather: never,
  },
  clock: Date.now,
  timers: { setInterval: () => 0, clearInterval: () => undefined },
  pushToast: () => undefined,
});

const byStart = (a: Event, b: Event) => a.start - b.start || b.end - a.end;

describe("one ICS source of 10,000 events", () => {
  bench("bare sort", () => {
    parsed.slice().sort(byStart);
  });

  bench("applied: cache replaced and visible events recomputed", async () => {
    await engine.syncSource(feed.id);
    if (visibleEvents(store.getState()).length !== eventCount) throw new Error("events missing");
  });
});
