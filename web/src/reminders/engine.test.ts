import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addDays, DAY, MINUTE, nextDayStart, startOfDay } from "../i18n/dates";
import { setLanguage } from "../i18n/translate";
import { source } from "../model/records.fixture";
import { at, hhmm, meeting, setup } from "./engine.fixture";
import { briefKey } from "./fired";
import type { ActiveReminder, ReminderUpdate } from "./types";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(at(9, 0));
  setLanguage("pt");
});

afterEach(() => {
  vi.useRealTimers();
});

const shownAt = (h: ReturnType<typeof setup>) => h.named("show_toast").map((c) => hhmm(c.at));

describe("checkReminders: when a reminder fires", () => {
  it.each([
    { what: "running from 09:45", from: at(9, 45), shown: ["09:50", "09:59"] },
    { what: "started at 09:57: the 10-minute one at once", from: at(9, 57), shown: ["09:57", "09:59"] },
    { what: "started at 10:04: once, within five minutes of the start", from: at(10, 4), shown: ["10:04"] },
    { what: "started at 10:06: nothing", from: at(10, 6), shown: [] },
  ])("defaults 10 and 1 for a 10:00 meeting, $what", async ({ from, shown }) => {
    const h = setup({ local: [meeting(at(10, 0))] });
    await h.ticks(from, at(10, 20));
    expect(shownAt(h)).toEqual(shown);
  });

  it.each([
    { what: "its own offset added", own: [30], use: true, shown: ["09:30", "09:50", "09:59"] },
    { what: "a repeat of a default counted once", own: [10], use: true, shown: ["09:50", "09:59"] },
    { what: "its own offsets ignored when switched off", own: [30], use: false, shown: ["09:50", "09:59"] },
  ])("event reminders: $what", async ({ own, use, shown }) => {
    const h = setup({ local: [meeting(at(10, 0), { reminders: own })], reminders: { useEventReminders: use } });
    await h.ticks(at(9, 0), at(10, 10));
    expect(shownAt(h)).toEqual(shown);
  });

  it.each([
    { what: "a holiday", over: { kind: "holiday" } },
    { what: "a declined event", over: { myStatus: "declined" } },
    { what: "an event of a source with reminders off", over: { sourceId: "quiet" } },
    { what: "an event of a missing source", over: { sourceId: "gone" } },
  ])("skips $what", async ({ over }) => {
    const quiet = source({ id: "quiet", kind: "ics", reminders: false });
    const h = setup({
      sources: [{ id: "local", kind: "local", name: "Pessoal", color: "#7B61D1", enabled: true }, quiet],
      bySource: { quiet: [meeting(at(10, 0), over)], gone: [meeting(at(10, 0), over)] },
      local: over.sourceId ? [] : [meeting(at(10, 0), over)],
    });
    await h.ticks(at(9, 45), at(10, 5));
    expect(h.toasts()).toEqual([]);
  });

  it("does not look further than 26 hours ahead", async () => {
    const h = setup({ local: [meeting(at(10, 0, 0, 9), { reminders: [26 * 60 + 30] })] });
    vi.setSystemTime(at(7, 30));
    await h.engine.checkReminders();
    expect(h.toasts()).toEqual([]);
    vi.setSystemTime(at(8, 0));
    await h.engine.checkReminders();
    expect(h.toasts()).toHaveLength(1);
  });

  it.each([
    { what: "the same meeting in Google and Outlook, title in another case", titles: ["Revisão semanal", " revisão SEMANAL "], shown: 1 },
    { what: "two untitled events at one instant", titles: ["", ""], shown: 1 },
    { what: "two meetings with different titles", titles: ["Revisão", "Planeamento"], shown: 2 },
  ])("fires once per title and start: $what", async ({ titles, shown }) => {
    const google = source({ id: "g-1" });
    const outlook = source({ id: "outlook-local", kind: "outlook", accountId: undefined });
    const h = setup({
      sources: [google, outlook],
      bySource: {
        "g-1": [meeting(at(10, 0), { id: "g-1:a", sourceId: "g-1", title: titles[0] })],
        "outlook-local": [meeting(at(10, 0), { id: "outlook-local:b", sourceId: "outlook-local", title: titles[1] })],
      },
      reminders: { defaults: [10] },
    });
    await h.ticks(at(9, 45), at(10, 5));
    expect(h.toasts()).toHaveLength(shown);
  });

  it("never fires the reminders of a meeting muted over, also after unmuting", async () => {
    const h = setup({ local: [meeting(at(10, 0))], settings: { muteUntil: at(10, 45) } });
    await h.ticks(at(9, 45), at(10, 2));
    h.store.setState((s) => ({ settings: { ...s.settings, muteUntil: 0 } }));
    await h.ticks(at(10, 2, 15), at(10, 20));
    expect(h.toasts()).toEqual([]);
    expect(h.store.getState().activeReminders).toEqual([]);
    expect([...h.engine.firedKeys().keys()].filter((k) => !k.startsWith("dup:"))).toHaveLength(2);
  });

  it.each([
    { what: "at workStart of its day", from: at(8, 50), to: at(9, 5), on: true, shown: ["09:00"] },
    { what: "not after it has ended", from: at(0, 30, 0, 9), to: at(9, 30, 0, 9), on: true, shown: [] },
    { what: "not with all-day reminders off", from: at(8, 50), to: at(9, 5), on: false, shown: [] },
  ])("an all-day event fires $what", async ({ from, to, on, shown }) => {
    const day = startOfDay(at(12, 0));
    const h = setup({
      local: [meeting(day, { allDay: true, end: addDays(day, 1), startDate: "2024-05-08", endDate: "2024-05-09" })],
      reminders: { allDay: on },
    });
    await h.ticks(from, to);
    expect(shownAt(h)).toEqual(shown);
    if (shown.length) expect(h.toasts()[0]!.body).toBe("Dia inteiro");
  });
});

describe("checkReminders: snoozed and finished reminders", () => {
  it.each([
    { what: "5 minutes at 09:58", snoozeAt: at(9, 58), minutes: 5, back: "10:03" },
    { what: "until the start at 09:55", snoozeAt: at(9, 55), minutes: -1, back: "10:00" },
    { what: "until the start 30 s before it: a minute at least", snoozeAt: at(9, 59, 30), minutes: -1, back: "10:00" },
  ])("snoozing $what brings it back at the first check from $back", async ({ snoozeAt, minutes, back }) => {
    const h = setup({ local: [meeting(at(10, 0))], reminders: { defaults: [10], toast: false } });
    await h.ticks(at(9, 50), snoozeAt - 15_000);
    const id = h.store.getState().activeReminders[0]!.eventId;
    vi.setSystemTime(snoozeAt);
    h.engine.handleReminderAction({ action: "snooze", eventId: id, minutes });
    const opensBefore = h.named("open_reminder_window").length;
    const chimesBefore = h.chimes();
    let wokeAt: string | undefined;
    for (let t = snoozeAt + 15_000; t <= at(10, 10) && !wokeAt; t += 15_000) {
      vi.setSystemTime(t);
      await h.engine.checkReminders();
      if (h.store.getState().activeReminders[0]!.snoozedUntil === undefined) wokeAt = hhmm(t) + ":" + new Date(t).getSeconds();
    }
    const expected = minutes === -1 && snoozeAt === at(9, 59, 30) ? "10:00:30" : `${back}:0`;
    expect(wokeAt).toBe(expected);
    // Woken: the window again and, with toasts off, the chime.
    expect(h.named("open_reminder_window").length).toBe(opensBefore + 1);
    expect(h.chimes()).toBe(chimesBefore + 1);
    vi.advanceTimersByTime(300);
    const last = h.emitted.at(-1)!.payload as ReminderUpdate;
    expect(last.reminders.map((r) => r.eventId)).toEqual([id]);
  });

  it("keeps a reminder until 2 minutes after its event ends, then closes the window", async () => {
    const h = setup({ local: [meeting(at(10, 0), { end: at(10, 30) })], reminders: { defaults: [1] } });
    await h.ticks(at(9, 59), at(10, 31, 45));
    expect(h.store.getState().activeReminders).toHaveLength(1);
    expect(h.named("close_reminder_window")).toHaveLength(0);
    await h.ticks(at(10, 32), at(10, 32));
    expect(h.store.getState().activeReminders).toEqual([]);
    expect(h.named("close_reminder_window")).toHaveLength(1);
    expect((h.emitted.at(-1)!.payload as ReminderUpdate).reminders).toEqual([]);
  });
});

describe("checkReminders: the morning brief", () => {
  const brief = (h: ReturnType<typeof setup>) => h.toasts().filter((t) => t.title === "Bom dia. O seu dia em resumo");

  it.each([
    { what: "at the first check from 08:30 on a work day", from: at(8, 0), to: at(9, 0), shown: ["08:30"] },
    { what: "late within 3 hours", from: at(11, 29), to: at(11, 40), shown: ["11:29"] },
    { what: "not when started more than 3 hours late", from: at(11, 31), to: at(12, 0), shown: [] },
    { what: "not on a Sunday", from: at(8, 0, 0, 12), to: at(9, 0, 0, 12), shown: [] },
  ])("shows $what", async ({ from, to, shown }) => {
    const h = setup({ reminders: { dailyBrief: true } });
    await h.ticks(from, to);
    expect(brief(h).length).toBe(shown.length);
    expect(h.named("show_toast").map((c) => hhmm(c.at))).toEqual(shown);
  });

  it("is not shown while muted, and only once a day", async () => {
    const h = setup({ reminders: { dailyBrief: true }, settings: { muteUntil: at(8, 45) } });
    await h.ticks(at(8, 30), at(9, 0));
    expect(brief(h).map((c) => c.body)).toEqual(["Sem reuniões hoje. Bom dia para trabalho focado."]);
    expect(h.named("show_toast").map((c) => hhmm(c.at))).toEqual(["08:45"]);
  });

  it("counts the busy timed meetings from half an hour ago to midnight, minutes stopped at midnight", async () => {
    const h = setup({
      reminders: { dailyBrief: true, defaults: [] },
      local: [
        meeting(at(7, 50), { title: "Antes" }),
        meeting(at(8, 10), { title: "", end: at(8, 40) }),
        meeting(at(14, 0), { busy: false }),
        meeting(at(15, 0), { allDay: true }),
        meeting(at(23, 0), { end: at(1, 0, 0, 9) }),
        meeting(at(9, 0, 0, 9)),
      ],
    });
    await h.ticks(at(8, 30), at(8, 30));
    expect(brief(h)).toEqual([
      {
        title: "Bom dia. O seu dia em resumo",
        body: "2 reuniões (1 h 30). Primeira às 08:10: (sem título)",
        openLabel: "Abrir",
        silent: true,
      },
    ]);
  });

  // Days whose length is not 24 hours in the zone the tests run in.
  const clockChangeDays = (() => {
    const days: number[] = [];
    for (let d = startOfDay(new Date(2024, 0, 1).getTime()); d < new Date(2025, 0, 1).getTime(); d = nextDayStart(d)) {
      if (nextDayStart(d) - d !== DAY) days.push(d);
    }
    return days;
  })();

  it.runIf(clockChangeDays.length > 0).each(clockChangeDays.map((day) => ({ day, hours: (nextDayStart(day) - day) / 3_600_000 })))(
    "counts up to the next local midnight on a clock-change day of $hours hours",
    async ({ day }) => {
      const midnight = nextDayStart(day);
      const h = setup({
        settings: { workDays: [0, 1, 2, 3, 4, 5, 6] },
        reminders: { dailyBrief: true, defaults: [] },
        local: [
          meeting(midnight - 30 * MINUTE, { title: "Tardia", end: midnight + 30 * MINUTE }),
          meeting(midnight + 30 * MINUTE, { title: "Amanhã" }),
        ],
      });
      const due = new Date(day);
      due.setHours(8, 30, 0, 0);
      await h.ticks(due.getTime(), due.getTime());
      expect(brief(h).map((t) => t.body)).toEqual([expect.stringMatching(/^1 reuniões \(30 min\)\. Primeira às \d\d:\d\d: Tardia$/)]);
    },
  );
});

describe("fired keys across a restart", () => {
  it("fires nothing already marked by the last run", async () => {
    const first = setup({ local: [meeting(at(10, 0), { id: "local:x" })] });
    await first.engine.listenHostEvents();
    await first.ticks(at(9, 50), at(9, 52));
    expect(first.toasts()).toHaveLength(1);
    const stored = first.written.at(-1)!;

    const second = setup({ local: [meeting(at(10, 0), { id: "local:x" })], stored });
    await second.engine.listenHostEvents();
    await second.ticks(at(9, 53), at(9, 58));
    expect(second.toasts()).toEqual([]);
    expect(second.written).toEqual([]);
  });

  it.each([
    { what: "keys older than 3 days dropped", stored: () => JSON.stringify({ old: Date.now() - 3 * DAY - 1, young: Date.now() - 3 * DAY }), kept: ["young"] },
    { what: "content that is not JSON", stored: () => "{oops", kept: [] },
    { what: "a list", stored: () => "[1,2]", kept: [] },
    { what: "a read that fails", stored: () => new Error("EIO"), kept: [] },
    { what: "values that are not instants", stored: () => JSON.stringify({ a: "x", b: null }), kept: [] },
  ])("reading: $what", async ({ stored, kept }) => {
    const h = setup({ stored: stored(), local: [meeting(at(9, 5), { id: "local:n" })], reminders: { defaults: [0] } });
    await h.engine.listenHostEvents();
    await h.ticks(at(9, 5), at(9, 5));
    const doc = JSON.parse(h.written.at(-1)!) as Record<string, number>;
    expect(Object.keys(doc).sort()).toEqual([...kept, `dup:reunião de equipa|${at(9, 5)}|0`, `local:n|${at(9, 5)}|0`].sort());
  });

  it("writes only when a key was marked", async () => {
    const h = setup({ local: [meeting(at(10, 0))], reminders: { defaults: [10] } });
    await h.ticks(at(9, 40), at(9, 55));
    expect(h.written).toHaveLength(1);
  });

  it("marks the brief under the local date", async () => {
    const h = setup({ reminders: { dailyBrief: true } });
    await h.ticks(at(8, 30), at(8, 30));
    expect(h.engine.firedKeys().has(briefKey(at(8, 30)))).toBe(true);
    expect(briefKey(at(8, 30))).toBe("brief:2024-05-08");
  });
});

describe("fireReminder", () => {
  it("keeps one reminder per event, sorted by start; opens the window and pushes 400 ms later", async () => {
    const h = setup();
    const late = meeting(at(11, 0), { id: "local:late" });
    const early = meeting(at(10, 0), { id: "local:early" });
    h.engine.fireReminder(late);
    h.engine.fireReminder(early);
    h.engine.fireReminder({ ...late, title: "Mudou" });
    expect(h.store.getState().activeReminders.map((r) => [r.eventId, r.title])).toEqual([
      ["local:early", "Reunião de equipa"],
      ["local:late", "Mudou"],
    ]);
    expect(h.named("open_reminder_window")).toHaveLength(3);
    vi.advanceTimersByTime(399);
    expect(h.emitted).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(h.emitted[0]).toMatchObject({ label: "reminder", event: "reminders:update" });
  });

  it.each([
    { what: "toast on", options: { toast: true, sound: true }, toasts: 1, chimes: 0 },
    { what: "toast off, sound on", options: { toast: false, sound: true }, toasts: 0, chimes: 1 },
    { what: "both off", options: { toast: false, sound: false }, toasts: 0, chimes: 0 },
    { what: "popup off", options: { popup: false }, toasts: 1, chimes: 0 },
  ])("$what", ({ options, toasts, chimes }) => {
    const h = setup({ reminders: options });
    h.engine.fireReminder(meeting(at(10, 0)));
    expect(h.toasts()).toHaveLength(toasts);
    expect(h.chimes()).toBe(chimes);
    expect(h.named("open_reminder_window")).toHaveLength(options.popup === false ? 0 : 1);
  });

  it("the test reminder is a Google Meet meeting five minutes ahead", () => {
    const h = setup();
    h.engine.testReminder();
    expect(h.toasts()[0]).toMatchObject({
      title: "Reunião de teste",
      body: "09:05–09:35, em 5 min\nGoogle Meet",
      joinUrl: expect.stringMatching(/^https:\/\/meet\.google\.com\/[a-z]{3}-[a-z]{4}-[a-z]{3}$/),
      eventId: `test:${at(9, 0)}`,
    });
  });
});

describe("updateTrayState", () => {
  it("sends update_tray only when the menu changes", async () => {
    const h = setup({ local: [meeting(at(10, 0), { meetingUrl: "https://meet.google.com/abc-defg-hij" })], reminders: { defaults: [] } });
    await h.ticks(at(6, 30), at(6, 30, 15));
    expect(h.named("update_tray")).toHaveLength(1);
    expect(h.named("update_tray")[0]!.args).toEqual({
      tooltip: "orvalis\nPróxima: 10:00 Reunião de equipa\ncomeça em 3 h 30",
      joinLabel: "Sem reuniões próximas",
      joinUrl: null,
      openLabel: "Abrir orvalis",
      muteLabel: "Silenciar alertas durante 1 hora",
      quitLabel: "Sair",
    });
    await h.ticks(at(6, 31), at(6, 31));
    expect(h.named("update_tray")).toHaveLength(2);
    await h.ticks(at(7, 30), at(7, 30));
    expect(h.named("update_tray").at(-1)!.args).toMatchObject({
      joinLabel: "Entrar: Reunião de equipa",
      joinUrl: "https://meet.google.com/abc-defg-hij",
    });
    await h.ticks(at(10, 20), at(10, 20));
    expect(h.named("update_tray").at(-1)!.args).toMatchObject({ tooltip: "orvalis\nPróxima: 10:00 Reunião de equipa\ntermina em 40 min" });
    await h.ticks(at(11, 0), at(11, 0));
    expect(h.named("update_tray").at(-1)!.args).toMatchObject({ tooltip: "orvalis", joinUrl: null });
  });

  it("is never sent outside the application, nor the reminder window pushed", async () => {
    const h = setup({ inApp: false, local: [meeting(at(10, 0))] });
    await h.ticks(at(9, 50), at(9, 51));
    h.engine.handleReminderAction({ action: "dismissAll" });
    vi.advanceTimersByTime(1000);
    expect(h.named("update_tray")).toEqual([]);
    expect(h.emitted).toEqual([]);
    expect(h.named("close_reminder_window")).toEqual([]);
    expect(h.toasts()).toHaveLength(1);
  });
});

describe("handleReminderAction", () => {
  const reminders = (): ActiveReminder[] => [
    { eventId: "a", title: "A", start: at(10, 0), end: at(11, 0), allDay: false, color: "#111", meetingUrl: "https://meet.google.com/abc-defg-hij" },
    { eventId: "b", title: "B", start: at(8, 40), end: at(9, 30), allDay: false, color: "#222" },
  ];
  const byId = (h: ReturnType<typeof setup>) =>
    Object.fromEntries(h.store.getState().activeReminders.map((r) => [r.eventId, r.snoozedUntil ?? "active"]));

  it.each([
    { what: "dismissAll empties the list", action: { action: "dismissAll" }, left: {} },
    { what: "dismiss removes one", action: { action: "dismiss", eventId: "a" }, left: { b: "active" } },
    { what: "dismiss of an unknown id", action: { action: "dismiss", eventId: "zz" }, left: { a: "active", b: "active" } },
    { what: "snooze 10 minutes", action: { action: "snooze", eventId: "a", minutes: 10 }, left: { a: at(9, 10), b: "active" } },
    { what: "snooze without minutes: 5", action: { action: "snooze", eventId: "a" }, left: { a: at(9, 5), b: "active" } },
    { what: "snooze of 0 minutes: 5", action: { action: "snooze", eventId: "a", minutes: 0 }, left: { a: at(9, 5), b: "active" } },
    { what: "snooze until the start", action: { action: "snooze", eventId: "a", minutes: -1 }, left: { a: at(10, 0), b: "active" } },
    { what: "snooze until a past start: a minute", action: { action: "snooze", eventId: "b", minutes: -1 }, left: { a: "active", b: at(9, 1) } },
    { what: "join opens the link and removes it", action: { action: "join", eventId: "a" }, left: { b: "active" }, link: true },
    { what: "join without a link removes it", action: { action: "join", eventId: "b" }, left: { a: "active" } },
    { what: "an unknown action", action: { action: "explode", eventId: "a" }, left: { a: "active", b: "active" }, pushes: 0 },
    { what: "no object", action: "dismissAll", left: { a: "active", b: "active" }, pushes: 0 },
  ])("$what", ({ action, left, link, pushes }) => {
    const h = setup();
    h.store.setState({ activeReminders: reminders() });
    h.engine.handleReminderAction(action);
    expect(byId(h)).toEqual(left);
    expect(h.named("open_link").length).toBe(link ? 1 : 0);
    expect(h.emitted.length).toBe(pushes ?? 1);
  });

  it("open brings the main window forward and shows the event; it stays active", () => {
    const h = setup();
    h.store.setState({ activeReminders: reminders(), page: "settings" });
    h.engine.handleReminderAction({ action: "open", eventId: "a" });
    const state = h.store.getState();
    expect(h.named("focus_main")).toHaveLength(1);
    expect([state.page, state.cursor, state.selectedId]).toEqual(["calendar", startOfDay(at(10, 0)), "a"]);
    expect(state.activeReminders).toHaveLength(2);
  });

  it("pushes the unsnoozed reminders with the look of the page", () => {
    const h = setup({ settings: { theme: "dark", accent: "", language: "en", hour12: true } });
    h.store.setState({ activeReminders: reminders() });
    h.engine.handleReminderAction({ action: "snooze", eventId: "b", minutes: 5 });
    expect(h.emitted).toEqual([
      {
        label: "reminder",
        event: "reminders:update",
        payload: { reminders: [reminders()[0]], dark: true, accent: "quillon", lang: "en", hour12: true },
      },
    ]);
    expect(h.named("close_reminder_window")).toEqual([]);
  });
});

describe("listenHostEvents", () => {
  it("subscribes to the four events and ends all four", async () => {
    const h = setup();
    const end = await h.engine.listenHostEvents();
    expect([...h.handlers.keys()].sort()).toEqual(["open-event", "reminders:action", "reminders:ready", "tray-action"]);
    end();
    expect(h.handlers.size).toBe(0);
  });

  it("subscribes to nothing outside the application", async () => {
    const h = setup({ inApp: false });
    await h.engine.listenHostEvents();
    expect(h.deps.subscribe).not.toHaveBeenCalled();
  });

  it("answers the page's ready and actions", async () => {
    const h = setup();
    h.store.setState({
      activeReminders: [{ eventId: "a", title: "A", start: at(10, 0), end: at(11, 0), allDay: false, color: "#111" }],
    });
    await h.engine.listenHostEvents();
    h.handlers.get("reminders:ready")!({ payload: null });
    expect(h.emitted).toHaveLength(1);
    h.handlers.get("reminders:action")!({ payload: { action: "dismiss", eventId: "a" } });
    expect(h.store.getState().activeReminders).toEqual([]);
    expect(h.named("close_reminder_window")).toHaveLength(1);
  });

  it("open-event shows the event's day and selects it, also when it is not found", async () => {
    const h = setup({ local: [meeting(at(10, 0, 0, 20), { id: "local:far" })] });
    await h.engine.listenHostEvents();
    h.store.setState({ page: "notes" });
    h.handlers.get("open-event")!({ payload: "local:far" });
    expect(h.store.getState()).toMatchObject({ page: "calendar", cursor: startOfDay(at(10, 0, 0, 20)), selectedId: "local:far" });
    h.handlers.get("open-event")!({ payload: "google:gone" });
    expect(h.store.getState()).toMatchObject({ cursor: startOfDay(at(10, 0, 0, 20)), selectedId: "google:gone" });
  });

  it.each([
    { payload: "mute", muted: true, toasts: [], notices: [] },
    {
      payload: "nolink",
      muted: false,
      toasts: [{ title: "orvalis", body: "Sem reuniões com link nas próximas horas.", silent: true }],
      notices: ["Sem reuniões com link nas próximas horas."],
    },
    { payload: "other", muted: false, toasts: [], notices: [] },
  ])("tray-action $payload", async ({ payload, muted, toasts, notices }) => {
    const h = setup();
    await h.engine.listenHostEvents();
    h.handlers.get("tray-action")!({ payload });
    expect(h.store.getState().settings.muteUntil).toBe(muted ? at(10, 0) : 0);
    expect(h.toasts()).toEqual(toasts);
    expect(h.notices.map((n) => n.text)).toEqual(notices);
  });

  it("tray-action quit flushes the saves and the fired keys together, then quits", async () => {
    const h = setup({ local: [meeting(at(9, 5))] });
    await h.engine.listenHostEvents();
    // A failed write leaves keys for the quit to write.
    h.deps.host.storeWrite.mockRejectedValueOnce("disco cheio");
    await h.ticks(at(9, 0), at(9, 0));
    h.handlers.get("tray-action")!({ payload: "quit" });
    await vi.waitFor(() => expect(h.deps.host.quitApp).toHaveBeenCalled());
    expect(h.order).toEqual(["flush", "reminders.json", "quit_app"]);
    expect(Object.keys(JSON.parse(h.written.at(-1)!))).toHaveLength(2);
  });
});

describe("joinNextMeeting", () => {
  it.each([
    { what: "opens the meeting to join", link: "https://meet.google.com/abc-defg-hij", fails: false, notice: [] as unknown[] },
    { what: "says so when there is none", link: undefined, fails: false, notice: [{ text: "Sem reuniões com link nas próximas horas.", kind: undefined }] },
    { what: "shows the host's failure", link: "https://x.example/j", fails: true, notice: [{ text: "Tipo de link não permitido", kind: "error" }] },
  ])("$what", async ({ link, fails, notice }) => {
    const h = setup({ local: [meeting(at(9, 10), { meetingUrl: link })] });
    if (fails) h.deps.openLink.mockRejectedValueOnce("Tipo de link não permitido");
    await h.engine.joinNextMeeting();
    expect(h.deps.openLink.mock.calls.map((c) => c[0])).toEqual(link ? [link] : []);
    expect(h.notices).toEqual(notice);
  });
});
