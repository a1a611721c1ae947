// visibleEvents against a bare filter and sort of the same events, and the
// expansion of many local series over the selector's window.
import { bench, describe } from "vitest";
import { addDays, DAY, HOUR, startOfDay } from "../i18n/dates";
import { initialClientState } from "../store/clientStore";
import { defaultSettings } from "../store/settings";
import { createSeriesExpander, expandLocalSeries } from "../events/recurrence";
import { resolveZoneName } from "../zones/zones";
import { visibleEvents } from "./events";
import type { Event, Source } from "./records";

const sourceCount = 12;
const eventCount = 20_000;
const today = startOfDay(Date.now());

// A fixed pseudo-random sequence, so every run measures the same data.
let seed = 42;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);

const sources: Source[] = Array.from({ length: sourceCount }, (_, i) => ({
  id: `g-${i}`,
  kind: "google",
  name: `Source ${i}`,
  color: "#4F6BED",
  enabled: true,
  calendars: [
    { id: "a", name: "A", color: "#4F6BED", enabled: true },
    { id: "b", name: "B", color: "#0F8B8D", enabled: true },
  ],
}));

const eventsBySource: Record<string, Event[]> = {};
const all: Event[] = [];
for (let i = 0; i < eventCount; i++) {
  const source = sources[i % sourceCount];
  const start = today + Math.floor((random() - 0.3) * 400) * DAY + Math.floor(random() * 24) * HOUR;
  const event: Event = {
    id: `${source.id}:a:${i}`,
    uid: `u${i}`,
    sourceId: source.id,
    calendarId: i % 2 ? "a" : "b",
    title: `Event ${i}`,
    start,
    end: start + HOUR,
    allDay: false,
    status: i % 50 === 0 ? "cancelled" : "confirmed",
  };
  (eventsBySource[source.id] ??= []).push(event);
  all.push(event);
}

const state = {
  ...initialClientState(),
  settings: { ...defaultSettings, sources },
  eventsBySource,
};

const byStart = (a: Event, b: Event) => a.start - b.start || b.end - a.end;

describe("visibleEvents, 20,000 events in 12 sources", () => {
  bench("bare filter + sort", () => {
    all.filter((event) => event.status !== "cancelled").sort(byStart);
  });

  bench("first call (new cache object each time)", () => {
    visibleEvents({ ...state, eventsBySource: { ...eventsBySource } });
  });

  visibleEvents(state);
  bench("memoised second call", () => {
    visibleEvents(state);
  });
});

const series: Event[] = Array.from({ length: 200 }, (_, i) => {
  const start = addDays(today, -300 - i) + 9 * HOUR;
  return {
    id: `local:s${i}`,
    uid: `local:s${i}`,
    sourceId: "local",
    title: `Series ${i}`,
    start,
    end: start + HOUR,
    allDay: false,
    rrule: i % 2 ? { freq: "daily", interval: 1 } : { freq: "weekly", interval: 1, byDay: [1, 3, 5] },
  };
});

describe("expandLocalSeries, 200 daily and weekly series", () => {
  bench("over the −400/+800-day window", () => {
    expandLocalSeries(series, addDays(today, -400), addDays(today, 800));
  });

  // An edit replaces one master record; the other 199 keep theirs (target < 50 ms).
  const expand = createSeriesExpander();
  expand(series, addDays(today, -400), addDays(today, 800));
  let edit = 0;
  bench("re-expanded after one edit", () => {
    const i = edit++ % series.length;
    series[i] = { ...series[i]!, title: `Series ${i} (${edit})` };
    expand([...series], addDays(today, -400), addDays(today, 800));
  });
});

describe("resolveZoneName, hostile zone names", () => {
  const letters = `${"a".repeat(20_000)}!`;
  const slashes = `${"a/".repeat(10_000)}1`;
  // A fresh name each time: answers about zone ids are cached.
  let n = 0;
  bench("20,000 letters", () => {
    resolveZoneName(`${n++}${letters}`);
  });
  bench("10,000 slashes", () => {
    resolveZoneName(`${n++}${slashes}`);
  });
});
