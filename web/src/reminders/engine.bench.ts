// One 15-second tick over 20,000 visible events: the reminder check with the
// notification-area menu, beside a bare walk of the same sorted list up to
// 26 hours ahead. The tick should stay within 3 times the walk and under 2 ms.
import { bench, describe } from "vitest";
import { addDays, MINUTE } from "../i18n/dates";
import type { Event } from "../model/records";
import { visibleEvents } from "../model/events";
import { createClientStore, initialClientState } from "../store/clientStore";
import { defaultSettings } from "../store/settings";
import { createReminderEngine, lookAhead } from "./engine";

const now = new Date(2024, 4, 8, 9, 0).getTime();
const first = addDays(now, -300);

// A fixed pseudo-random sequence, so every run sees the same calendar.
let seed = 11;
const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;

const events: Event[] = Array.from({ length: 20_000 }, (_, i) => {
  const day = addDays(first, Math.floor(i / 33));
  const start = day + (7 * 60 + Math.floor(random() * 48) * 15) * MINUTE;
  const event: Event = { id: `local:e${i}`, uid: `e${i}`, sourceId: "local", title: `Reunião ${i}`, start, end: start + 45 * MINUTE, allDay: false };
  if (i % 3 === 0) event.meetingUrl = "https://meet.google.com/abc-defg-hij";
  if (i % 5 === 0) event.reminders = [15];
  return event;
});

const store = createClientStore(initialClientState(now, true));
store.setState({
  loaded: true,
  settings: { ...defaultSettings, eventProjects: {}, reminders: { ...defaultSettings.reminders, dailyBrief: false } },
  localEvents: events,
});
const done = () => Promise.resolve();
const engine = createReminderEngine({
  store,
  clock: () => now,
  inApp: true,
  host: {
    storeRead: async () => null,
    storeWrite: done,
    showToast: done,
    updateTray: done,
    openReminderWindow: done,
    closeReminderWindow: done,
    focusMain: done,
    quitApp: done,
  },
  openLink: done,
  subscribe: async () => () => undefined,
  sendToWindow: done,
  flushSaves: done,
  pushToast: () => undefined,
  muteFor: () => undefined,
  playChime: () => undefined,
  isDark: () => false,
});

const sorted = visibleEvents(store.getState());
console.log(`visible events: ${sorted.length}, within 26 h: ${sorted.filter((e) => e.start >= now - lookAhead && e.start <= now + lookAhead).length}`);
// The first tick marks the keys already due; later ticks, like this one, find them marked.
void engine.checkReminders();

describe("reminder tick over 20,000 events", () => {
  bench("bare walk of the sorted list to now + 26 h", () => {
    const horizon = now + lookAhead;
    let sum = 0;
    for (const event of visibleEvents(store.getState())) {
      if (event.start > horizon) break;
      sum += event.end;
    }
    if (sum === 0) throw new Error("empty walk");
  });

  bench("checkReminders with updateTrayState", () => {
    void engine.checkReminders();
  });
});
