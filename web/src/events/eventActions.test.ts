import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addDays, atMinutes, dateKey, dayStartAfter, HOUR, MINUTE, minutesOfDay, nextDayStart, parseDateKey } from "../i18n/dates";
import { clockChangeDays, clockChangeZones, inZone, zoneLoopTimeout } from "../i18n/dates.fixture";
import type { ProviderAdapter, RemoteSeams } from "../model/adapters";
import type { FreeDay } from "../model/freeSlots";
import { calendar, event, project, settings, source } from "../model/records.fixture";
import type { Event, EventDraft, Source } from "../model/records";
import { bindActions } from "../store/actions";
import { createClientStore, initialClientState } from "../store/clientStore";
import { createEventActions } from "./eventActions";
import { expandLocalSeries, seriesOccurrences } from "./recurrence";

const at = (d: number, h: number, m = 0) => new Date(2024, 4, d, h, m).getTime();

const localSource = source({ id: "local", kind: "local", name: "Pessoal", accountId: undefined, email: undefined });
const google = source({ calendars: [calendar({ id: "team" }), calendar({ id: "ro", canEdit: false })] });
const outlook = source({ id: "outlook-local", kind: "outlook", name: "Outlook", accountId: undefined });

function adapter(): { [K in keyof ProviderAdapter]: ReturnType<typeof vi.fn> } & ProviderAdapter {
  return {
    createEvent: vi.fn(async () => "new-uid"),
    updateEvent: vi.fn(async () => undefined),
    removeEvent: vi.fn(async () => undefined),
    respond: vi.fn(async () => undefined),
  } as never;
}

function setup(over: { sources?: Source[]; local?: Event[]; cache?: Record<string, Event[]>; remote?: Partial<RemoteSeams>; freeDays?: FreeDay[] } = {}) {
  const store = createClientStore({
    ...initialClientState(0, true),
    settings: settings({ sources: over.sources ?? [localSource, google, outlook] }),
    localEvents: over.local ?? [],
    eventsBySource: over.cache ?? {},
  });
  const base = bindActions(store);
  const google_ = adapter();
  const syncSource = vi.fn(async () => undefined);
  const remote: RemoteSeams = { providers: { google: google_ }, syncSource, ...over.remote };
  const copyText = vi.fn(async () => undefined);
  const findFreeSlots = vi.fn(() => over.freeDays ?? []);
  const actions = createEventActions({ store, actions: base, remote, copyText, findFreeSlots });
  const toasts = () => store.getState().toasts;
  return { store, actions, google: google_, syncSource, copyText, findFreeSlots, toasts, local: () => store.getState().localEvents };
}

function draft(over: Partial<EventDraft> = {}): EventDraft {
  return {
    title: " Revisão ",
    start: at(6, 10),
    end: at(6, 11),
    allDay: false,
    target: "local",
    location: "",
    description: "",
    attendees: "",
    addMeeting: false,
    reminder: null,
    ...over,
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 4, 6, 8, 0));
});

afterEach(() => {
  vi.useRealTimers();
});

describe("saveDraft, local", () => {
  it("creates an event with the common fields", async () => {
    const { actions, local, store } = setup();
    await actions.saveDraft(
      draft({
        location: " https://meet.jit.si/Sala ",
        description: " notas ",
        attendees: "ana@x.pt; bad, rui@y.com  eu@",
        reminder: 10,
        color: "#123456",
        projectId: "p1",
      }),
    );
    const [saved] = local();
    expect(saved).toMatchObject({
      sourceId: "local",
      title: "Revisão",
      location: "https://meet.jit.si/Sala",
      description: "notas",
      meetingUrl: "https://meet.jit.si/Sala",
      meetingProvider: "Jitsi",
      reminders: [10],
      color: "#123456",
      attendees: [{ email: "ana@x.pt" }, { email: "rui@y.com" }],
      busy: true,
      myStatus: "organizer",
    });
    expect(saved.id).toMatch(/^local:[0-9a-z]+$/);
    expect(saved.uid).toBe(saved.id);
    expect(saved.rrule).toBeUndefined();
    expect(store.getState().settings.eventProjects).toEqual({ [`ev:${saved.id}`]: "p1" });
  });

  it("names a non-meeting link in the location by its host", async () => {
    const { actions, local } = setup();
    await actions.saveDraft(draft({ location: "https://www.example.com/sala" }));
    expect(local()[0]).toMatchObject({ meetingUrl: "https://www.example.com/sala", meetingProvider: "example.com" });
  });

  it("overlays an edit on the stored record, clears emptied fields and moves it last", async () => {
    const stored = event({ id: "local:a", uid: "keep", location: "Sala", busy: false, myStatus: "accepted", kind: "focus" });
    const other = event({ id: "local:b" });
    const { actions, local } = setup({ local: [stored, other] });
    await actions.saveDraft(draft({ id: "local:a", allDay: true, start: at(7, 0), end: at(8, 0) }));
    const [first, last] = local();
    expect(first).toBe(other);
    expect(last).toMatchObject({ id: "local:a", uid: "keep", busy: false, myStatus: "accepted", kind: "focus", startDate: "2024-05-07", endDate: "2024-05-08" });
    expect(last.location).toBeUndefined();
    expect("location" in last).toBe(false);
  });

  it.each([
    ["null removes the key", null, {}],
    ["the empty text means no project", "", { "ev:local:a": "" }],
    ["absent leaves the key", undefined, { "ev:local:a": "p9" }],
  ])("project: %s", async (_, projectId, expected) => {
    const { actions, store } = setup({ local: [event({ id: "local:a" })] });
    store.setState((s) => ({ settings: { ...s.settings, eventProjects: { "ev:local:a": "p9" } } }));
    await actions.saveDraft(draft({ id: "local:a", projectId }));
    expect(store.getState().settings.eventProjects).toEqual(expected);
  });

  it("keeps or replaces the stored rule", async () => {
    const rule = { freq: "daily" as const, interval: 1 };
    const { actions, local } = setup({ local: [event({ id: "local:a", rrule: rule })] });
    await actions.saveDraft(draft({ id: "local:a" }));
    expect(local()[0].rrule).toEqual(rule);
    await actions.saveDraft(draft({ id: "local:a", repeat: null }));
    expect(local()[0].rrule).toBeUndefined();
  });

  it("fails on an unknown calendar", async () => {
    const { actions } = setup();
    await expect(actions.saveDraft(draft({ target: "nope/x" }))).rejects.toThrow("Calendário inválido");
  });
});

describe("saveDraft, local occurrence", () => {
  const master = event({ id: "local:m", uid: "series", start: at(6, 9), end: at(6, 10), rrule: { freq: "daily", interval: 1, exdates: [at(8, 9)] } });
  const occurrenceDraft = (over: Partial<EventDraft> = {}) =>
    draft({ id: `local:m@${at(7, 9)}`, masterId: "local:m", occurrenceStart: at(7, 9), start: at(7, 10), end: at(7, 11), ...over });

  it("detaches only this occurrence, moves its note and its project", async () => {
    const { actions, local, store } = setup({ local: [master] });
    const occurrenceId = `local:m@${at(7, 9)}`;
    store.setState((s) => ({
      notes: { [occurrenceId]: "apontamentos" },
      noteMeta: { [occurrenceId]: { title: "x", start: 0, end: 0, allDay: false, sourceId: "local", projectId: null, attendees: [], updated: 0 } },
      settings: { ...s.settings, eventProjects: { [`ev:${occurrenceId}`]: "p2" } },
    }));
    await actions.saveDraft(occurrenceDraft({ scope: "occurrence" }));
    const [updated, detached] = local();
    expect(updated.rrule?.exdates).toEqual([at(8, 9), at(7, 9)]);
    expect(detached).toMatchObject({ title: "Revisão", start: at(7, 10), end: at(7, 11), recurring: false });
    expect(detached.id).not.toBe(master.id);
    expect(detached.uid).toBe(detached.id);
    expect(detached.rrule).toBeUndefined();
    expect(detached.masterId).toBeUndefined();
    const state = store.getState();
    expect(state.notes).toEqual({ [detached.id]: "apontamentos" });
    expect(Object.keys(state.noteMeta)).toEqual([detached.id]);
    expect(state.settings.eventProjects[`ev:${detached.id}`]).toBe("p2");
  });

  it("moves the whole series and every exdate by the shift", async () => {
    const { actions, local, store } = setup({ local: [master] });
    await actions.saveDraft(occurrenceDraft({ scope: "series", projectId: "p1" }));
    const [moved] = local();
    expect(local()).toHaveLength(1);
    expect(moved).toMatchObject({ id: "local:m", start: at(6, 10), end: at(6, 11), title: "Revisão" });
    expect(moved.rrule?.exdates).toEqual([at(8, 10)]);
    expect(store.getState().settings.eventProjects).toEqual({ "uid:local:series": "p1" });
  });

  it("shifts an all-day series by calendar days, across a change of summer time", async () => {
    // 9 March to 6 April 2024 holds the spring change both in Europe and in America.
    const day = (m: number, d: number) => new Date(2024, m - 1, d).getTime();
    const allDay = event({ id: "local:w", allDay: true, start: day(3, 9), end: day(3, 10), rrule: { freq: "weekly", exdates: [day(3, 16)] } });
    const { actions, local } = setup({ local: [allDay] });
    await actions.saveDraft(
      draft({ allDay: true, masterId: "local:w", occurrenceStart: day(3, 30), start: day(4, 1), end: day(4, 2), scope: "series" }),
    );
    const [moved] = local();
    expect(moved).toMatchObject({ start: day(3, 11), end: day(3, 12), startDate: "2024-03-11", endDate: "2024-03-12" });
    expect(moved.rrule?.exdates).toEqual([day(3, 18)]);
  });

  it("fails when the master is gone", async () => {
    const { actions } = setup();
    await expect(actions.saveDraft(occurrenceDraft())).rejects.toThrow("Calendário inválido");
  });
});

describe("saveDraft, the whole series across a clock change", { timeout: zoneLoopTimeout }, () => {
  // Day offsets count from the zone's change day (09:00 on it is after the
  // change). A weekly series starts on `first`; its occurrence on `moved` is
  // moved for the whole series; the occurrences on `deleted` were deleted.
  it.each([
    ["timed, starts 2 days before the spring change, moved 3 days later", false, "short", -2, 12, [-2, 5], 3, 0],
    ["timed, an occurrence before the spring change moved past it", false, "short", -21, -7, [-14, 7], 10, 0],
    ["timed, 1 day and 90 minutes later", false, "short", -3, 11, [-3, 4], 1, 90],
    ["timed, 30 minutes earlier", false, "short", -1, 13, [-1, 6], 0, -30],
    ["timed, back over the autumn change, 30 minutes earlier", false, "long", 1, 15, [1, 8], -2, -30],
    ["timed, an occurrence after the autumn change moved before it", false, "long", -21, 7, [-14, 14], -10, 0],
    ["all-day, starts 2 days before the spring change, moved 3 days later", true, "short", -2, 12, [-2, 5], 3, 0],
    ["all-day, back over the autumn change", true, "long", 1, 15, [1, 8], -3, 0],
  ] as const)("%s", async (_, allDay, change, first, moved, deleted, days, minutes) => {
    for (const zone of [undefined, ...clockChangeZones]) {
      await inZone(zone, async () => {
        const changes = clockChangeDays(2024);
        const c = changes[change] ?? parseDateKey(change === "short" ? "2024-03-31" : "2024-10-27");
        const at9 = (offset: number, shift = 0) => (allDay ? dayStartAfter(c, offset) : atMinutes(dayStartAfter(c, offset), 540 + shift));
        const end = (start: number) => (allDay ? nextDayStart(start) : start + HOUR);
        const master = event({
          id: "local:s",
          uid: "s",
          allDay,
          start: at9(first),
          end: end(at9(first)),
          ...(allDay ? { startDate: dateKey(at9(first)), endDate: dateKey(at9(first + 1)) } : {}),
          rrule: { freq: "weekly", interval: 1, exdates: deleted.map((offset) => at9(offset)) },
        });
        const occurrence = at9(moved);
        expect(seriesOccurrences(master.start, master.rrule!, occurrence, occurrence, allDay)).toEqual([occurrence]);
        const { actions, local } = setup({ local: [master] });
        const start = at9(moved + days, minutes);
        await actions.saveDraft(
          draft({ id: `local:s@${occurrence}`, masterId: "local:s", occurrenceStart: occurrence, start, end: end(start), allDay, scope: "series" }),
        );
        const [saved] = local();
        const where = `in ${zone ?? process.env.TZ}`;
        expect(saved.start, where).toBe(at9(first + days, minutes));
        expect(saved.end, where).toBe(end(saved.start));
        expect(saved.rrule?.exdates, where).toEqual(deleted.map((offset) => at9(offset + days, minutes)));

        const shown = expandLocalSeries([saved], dayStartAfter(c, -40), dayStartAfter(c, 40) - 1);
        const expected: string[] = [];
        for (let offset = first + days; offset < 40; offset += 7) {
          if (!deleted.some((gone) => gone + days === offset)) expected.push(dateKey(at9(offset)));
        }
        expect(shown.map((o) => dateKey(o.start)), where).toEqual(expected);
        for (const o of shown) {
          if (allDay) expect(o.end, where).toBe(nextDayStart(o.start));
          else expect(minutesOfDay(o.start), where).toBe(540 + minutes);
        }
      });
    }
  });
});

describe("saveDraft, remote", () => {
  it("updates through the adapter, waits for a forced sync and sets the event's key", async () => {
    const { actions, google: g, syncSource, store } = setup();
    const d = draft({ id: "g-1:team:e1", remoteId: "e1", target: "g-1/team", projectId: "p1" });
    await actions.saveDraft(d);
    expect(g.updateEvent).toHaveBeenCalledWith("google:eu@exemplo.pt", "team", "e1", d);
    expect(syncSource).toHaveBeenCalledWith("g-1", true);
    expect(store.getState().settings.eventProjects).toEqual({ "ev:g-1:team:e1": "p1" });
  });

  it("creates through the adapter and keys the project by the new uid", async () => {
    const { actions, google: g, store } = setup();
    await actions.saveDraft(draft({ target: "g-1/team", projectId: "p1" }));
    expect(g.createEvent).toHaveBeenCalledOnce();
    expect(store.getState().settings.eventProjects).toEqual({ "uid:g-1:new-uid": "p1" });
  });

  it.each([
    ["no calendar id", "g-1", "Calendário inválido"],
    ["a source without an account", "outlook-local/x", "Calendário inválido"],
    ["a provider without an adapter", "ms-1/cal", "Este calendário é só de leitura"],
  ])("fails with %s", async (_, target, message) => {
    const microsoft = source({ id: "ms-1", kind: "microsoft", calendars: [calendar({ id: "cal" })] });
    const { actions } = setup({ sources: [localSource, google, outlook, microsoft] });
    await expect(actions.saveDraft(draft({ target }))).rejects.toThrow(message);
  });

  it("passes adapter errors on and changes nothing", async () => {
    const { actions, google: g, store, syncSource } = setup();
    g.createEvent.mockRejectedValueOnce(new Error("quota"));
    await expect(actions.saveDraft(draft({ target: "g-1/team", projectId: "p1" }))).rejects.toThrow("quota");
    expect(syncSource).not.toHaveBeenCalled();
    expect(store.getState().settings.eventProjects).toEqual({});
  });
});

describe("deleteEvent", () => {
  const master = event({ id: "local:m", rrule: { freq: "daily" } });
  const occurrence = { ...master, id: `local:m@${master.start}`, masterId: "local:m", recurring: true };

  it("deletes a series with an undo that puts it back", async () => {
    const { actions, local, toasts, store } = setup({ local: [master] });
    store.setState({ selectedId: occurrence.id });
    await actions.deleteEvent(occurrence, "series");
    expect(local()).toEqual([]);
    expect(store.getState().selectedId).toBeNull();
    expect(toasts()[0]).toMatchObject({ text: "Série eliminada", action: { label: "Anular" } });
    toasts()[0].action!.run();
    expect(local()).toEqual([master]);
  });

  it("deletes one occurrence; undo replaces the master instead of adding a second one", async () => {
    const { actions, local, toasts } = setup({ local: [master] });
    await actions.deleteEvent(occurrence);
    expect(local()[0].rrule?.exdates).toEqual([master.start]);
    expect(toasts()[0].text).toBe("Ocorrência eliminada");
    toasts()[0].action!.run();
    expect(local()).toEqual([master]);
  });

  it("ignores an occurrence whose master is gone", async () => {
    const { actions, toasts } = setup();
    await actions.deleteEvent(occurrence);
    expect(toasts()).toEqual([]);
  });

  it("deletes a single local event with undo", async () => {
    const single = event({ id: "local:s" });
    const { actions, local, toasts } = setup({ local: [single] });
    await actions.deleteEvent(single);
    expect(local()).toEqual([]);
    expect(toasts()[0].text).toBe("Evento eliminado");
    toasts()[0].action!.run();
    toasts()[0].action!.run();
    expect(local()).toEqual([single]);
  });

  it.each([
    ["guests are told", [{ email: "o@x.pt", organizer: true }, { email: "g@x.pt" }], true],
    ["no guests, nobody told", [{ email: "o@x.pt", organizer: true }], false],
  ])("removes a Google event: %s", async (_, attendees, notify) => {
    const remote = event({ id: "g-1:team:e", sourceId: "g-1", calendarId: "team", remoteId: "e", canEdit: true, attendees });
    const { actions, google: g, store, syncSource, toasts } = setup({ cache: { "g-1": [remote] } });
    await actions.deleteEvent(remote);
    expect(g.removeEvent).toHaveBeenCalledWith("google:eu@exemplo.pt", "team", "e", notify);
    expect(store.getState().eventsBySource["g-1"]).toEqual([]);
    expect(toasts()[0].text).toBe("Evento eliminado de Trabalho");
    expect(syncSource).toHaveBeenCalledWith("g-1", true);
  });

  it.each([
    ["not editable", { canEdit: false }],
    ["without a remote id", { remoteId: undefined }],
    ["of a source without an adapter", { sourceId: "outlook-local" }],
  ])("refuses a remote event %s", async (_, over) => {
    const remote = event({ sourceId: "g-1", calendarId: "team", remoteId: "e", canEdit: true, ...over });
    const { actions } = setup();
    await expect(actions.deleteEvent(remote)).rejects.toThrow("Este calendário é só de leitura");
  });
});

describe("canMoveEvent", () => {
  it.each([
    ["a local event", { sourceId: "local" }, true],
    ["an all-day event", { sourceId: "local", allDay: true }, false],
    ["a holiday", { sourceId: "local", kind: "holiday" }, false],
    ["an editable Google event", { sourceId: "g-1", canEdit: true, remoteId: "e" }, true],
    ["a Google event without a remote id", { sourceId: "g-1", canEdit: true }, false],
    ["a read-only Google event", { sourceId: "g-1", remoteId: "e" }, false],
    ["an Outlook event", { sourceId: "outlook-local", canEdit: true, remoteId: "e" }, false],
  ])("%s: %s", (_, over, movable) => {
    expect(setup().actions.canMoveEvent(event(over))).toBe(movable);
  });
});

describe("moveEvent", () => {
  it("moves a local event in place; undo restores it once", async () => {
    const a = event({ id: "local:a" });
    const b = event({ id: "local:b" });
    const { actions, local, toasts } = setup({ local: [a, b] });
    await actions.moveEvent(a, at(6, 14), at(6, 15));
    expect(local()[0]).toMatchObject({ id: "local:a", start: at(6, 14), end: at(6, 15) });
    expect(toasts()[0].text).toBe("Evento movido para 14:00–15:00");
    toasts()[0].action!.run();
    expect(local()).toEqual([a, b]);
  });

  it("does nothing for the same times", async () => {
    const a = event({ id: "local:a" });
    const { actions, toasts } = setup({ local: [a] });
    await actions.moveEvent(a, a.start, a.end);
    expect(toasts()).toEqual([]);
  });

  it("detaches a moved local occurrence", async () => {
    const master = event({ id: "local:m", rrule: { freq: "daily" } });
    const occurrence = { ...master, id: `local:m@${master.start}`, masterId: "local:m", recurring: true };
    const { actions, local, toasts } = setup({ local: [master] });
    await actions.moveEvent(occurrence, master.start + HOUR, master.end + HOUR);
    expect(local()).toHaveLength(2);
    expect(local()[0].rrule?.exdates).toEqual([master.start]);
    expect(toasts()[0].action).toBeUndefined();
  });

  it("moves a remote copy at once and, when the provider fails, syncs and passes the error on", async () => {
    const remote = event({ id: "g-1:team:e", sourceId: "g-1", calendarId: "team", remoteId: "e", canEdit: true });
    const { actions, google: g, store, syncSource } = setup({ cache: { "g-1": [remote] } });
    let cachedDuringSave: Event | undefined;
    g.updateEvent.mockImplementationOnce(async () => {
      cachedDuringSave = store.getState().eventsBySource["g-1"][0];
      throw new Error("conflito");
    });
    await expect(actions.moveEvent(remote, at(6, 14), at(6, 15))).rejects.toThrow("conflito");
    expect(cachedDuringSave?.start).toBe(at(6, 14));
    expect(syncSource).toHaveBeenCalledWith("g-1", true);
  });
});

describe("respondToEvent", () => {
  const invite = event({ id: "g-1:team:i", sourceId: "g-1", calendarId: "team", remoteId: "i", myStatus: "needsAction" });

  it("answers through the adapter, keeps the answer and syncs 1.5 s later", async () => {
    const { actions, google: g, store, syncSource, toasts } = setup({ cache: { "g-1": [invite] } });
    await actions.respondToEvent(invite, "tentative");
    expect(g.respond).toHaveBeenCalledWith("google:eu@exemplo.pt", "team", "i", "tentative");
    expect(store.getState().eventsBySource["g-1"][0].myStatus).toBe("tentative");
    expect(toasts()[0].text).toBe("Resposta enviada: talvez");
    vi.advanceTimersByTime(1499);
    expect(syncSource).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(syncSource).toHaveBeenCalledWith("g-1", true);
  });

  it("answers an Outlook item through the Outlook action", async () => {
    const outlookAction = vi.fn(async () => undefined);
    const item = event({ sourceId: "outlook-local", remoteId: "entry|store" });
    const { actions, toasts } = setup({ remote: { outlookAction }, cache: { "outlook-local": [item] } });
    await actions.respondToEvent(item, "declined");
    expect(outlookAction).toHaveBeenCalledWith(outlook, item, "decline");
    expect(toasts()[0].text).toBe("Convite recusado");
  });

  it.each([
    ["without a remote id", { remoteId: undefined }],
    ["of an unknown source", { sourceId: "nope" }],
    ["of an ICS source", { sourceId: "ics-1" }],
    ["of Outlook with no Outlook bridge", { sourceId: "outlook-local" }],
    ["without a calendar id", { calendarId: undefined }],
  ])("refuses an invitation %s", async (_, over) => {
    const ics = source({ id: "ics-1", kind: "ics" });
    const { actions } = setup({ sources: [localSource, google, outlook, ics] });
    await expect(actions.respondToEvent({ ...invite, ...over }, "accepted")).rejects.toThrow(
      "Não é possível responder a este convite a partir do orvalis",
    );
  });
});

describe("openInOutlook", () => {
  it("opens only Outlook items", async () => {
    const outlookAction = vi.fn(async () => undefined);
    const { actions } = setup({ remote: { outlookAction } });
    await actions.openInOutlook(event({ sourceId: "g-1" }));
    expect(outlookAction).not.toHaveBeenCalled();
    const item = event({ sourceId: "outlook-local" });
    await actions.openInOutlook(item);
    expect(outlookAction).toHaveBeenCalledWith(outlook, item, "open");
  });
});

describe("draftFromEvent", () => {
  it("duplicates a read-only remote event into the default calendar without guests", () => {
    const remote = event({
      sourceId: "g-1",
      calendarId: "ro",
      title: "Revisão",
      attendees: [{ email: "org@x.pt", organizer: true }, { email: "g@x.pt" }],
    });
    const { actions, store } = setup();
    store.setState((s) => ({ settings: { ...s.settings, defaultTarget: "g-1/team", projects: [project({ id: "p", keywords: ["revis"] })] } }));
    const copy = actions.draftFromEvent(remote, "duplicate");
    expect(copy).toMatchObject({ title: "Revisão (cópia)", target: "g-1/team", attendees: "", projectId: "p" });
    expect(copy.id).toBeUndefined();
    expect("color" in copy).toBe(false);
  });

  it("duplicates a local event with its guests; an untitled one stays untitled", () => {
    const { actions } = setup();
    const copy = actions.draftFromEvent(event({ title: "", attendees: [{ email: "g@x.pt" }], color: "#111111" }), "duplicate");
    expect(copy).toMatchObject({ title: "", target: "local", attendees: "g@x.pt", color: "#111111" });
    expect("projectId" in copy).toBe(false);
  });

  it("edits a local occurrence with the master's rule", () => {
    const master = event({ id: "local:m", rrule: { freq: "weekly" }, reminders: [5, 10], kind: "focus" });
    const occurrence = { ...master, id: "local:m@1", masterId: "local:m", start: master.start };
    const d = setup({ local: [master] }).actions.draftFromEvent(occurrence, "edit");
    expect(d).toMatchObject({ id: "local:m@1", masterId: "local:m", occurrenceStart: master.start, scope: "occurrence", repeat: master.rrule, reminder: 5, kind: "focus", color: null });
    expect(d.original).toMatchObject({ title: master.title, target: "local" });
    expect(setup().actions.draftFromEvent(occurrence, "edit").repeat).toBeNull();
  });

  it("edits a remote occurrence", () => {
    const remote = event({ id: "g-1:team:e", sourceId: "g-1", calendarId: "team", remoteId: "e", recurring: true });
    expect(setup().actions.draftFromEvent(remote, "edit")).toMatchObject({ target: "g-1/team", remoteId: "e", occurrence: true });
  });
});

describe("effectiveDefaultTarget", () => {
  it.each([
    ["a writable calendar", "g-1/team", "g-1/team"],
    ["a read-only calendar", "g-1/ro", "local"],
    ["a calendar that is gone", "g-1/gone", "local"],
    ["a bare source", "g-1", "local"],
    ["an Outlook calendar", "outlook-local/x", "local"],
  ])("%s", (_, defaultTarget, target) => {
    const { actions, store } = setup();
    store.setState((s) => ({ settings: { ...s.settings, defaultTarget } }));
    expect(actions.effectiveDefaultTarget()).toBe(target);
  });
});

describe("createFocusBlock", () => {
  it("adds a busy local event with an undo that removes it", () => {
    const { actions, local, toasts } = setup();
    const block = actions.createFocusBlock(at(6, 9), at(6, 10));
    expect(block).toMatchObject({ sourceId: "local", title: "Tempo de foco", kind: "focus", busy: true, myStatus: "organizer", allDay: false });
    expect(toasts()[0].text).toBe("Tempo de foco adicionado ao calendário local");
    toasts()[0].action!.run();
    expect(local()).toEqual([]);
  });
});

describe("findFocusTime", () => {
  const day = (slots: [number, number][]): FreeDay => ({ day: at(6, 0), slots: slots.map(([start, end]) => ({ start, end })) });

  it("rounds the start up to 5 minutes and keeps the slot's end", () => {
    const { actions, findFreeSlots } = setup({ freeDays: [day([[at(6, 9, 7), at(6, 10)]])] });
    expect(actions.findFocusTime(90)).toMatchObject({ start: at(6, 9, 10), end: at(6, 10) });
    expect(findFreeSlots).toHaveBeenCalledWith([], expect.anything(), {
      from: Date.now() + 5 * MINUTE,
      days: 7,
      duration: 60,
      buffer: 0,
      minNoticeHours: 0,
      otherTz: null,
      otherTzWorkHours: false,
    });
  });

  it("takes only each day's first slot and passes over short ones", () => {
    const days = [day([[at(6, 9), at(6, 9, 25)], [at(6, 11), at(6, 14)]]), day([[at(7, 9), at(7, 12)]])];
    expect(setup({ freeDays: days }).actions.findFocusTime(60)).toMatchObject({ start: at(7, 9), end: at(7, 10) });
  });

  it("says so when nothing fits", () => {
    const { actions, toasts } = setup({ freeDays: [day([[at(6, 9), at(6, 9, 25)]])] });
    expect(actions.findFocusTime()).toBeNull();
    expect(toasts()[0]).toMatchObject({ kind: "error", text: "Não há intervalos livres de 30 min nos próximos dias" });
  });
});

describe("agendaText and copyAgenda", () => {
  it("copies the day's agenda and says so", async () => {
    const events = [
      event({ title: "Almoço", start: at(6, 13), end: at(6, 14), location: "Cantina" }),
      event({ title: "", start: at(5, 23), end: at(6, 9), meetingProvider: "Zoom" }),
      event({ title: "Feriado", allDay: true, start: at(6, 0), end: at(7, 0) }),
      event({ title: "Recusado", start: at(6, 15), end: at(6, 16), myStatus: "declined" }),
      event({ title: "Amanhã", start: at(7, 9), end: at(7, 10) }),
    ];
    const { actions, copyText, toasts } = setup({ local: events });
    await actions.copyAgenda(at(6, 12));
    expect(copyText).toHaveBeenCalledWith(
      ["Agenda de segunda-feira, 6 de maio", "", "Dia inteiro  Feriado", "00:00–09:00  (sem título) (Zoom)", "13:00–14:00  Almoço (Cantina)"].join("\n"),
    );
    expect(toasts()[0].text).toBe("Agenda copiada");
    expect(actions.agendaText(addDays(at(6, 12), 5))).toBe("Agenda de sábado, 11 de maio\n\nNada agendado para o resto do dia.");
  });
});

describe("setEventProject", () => {
  const ev = event({ id: "g-1:c:e", uid: "u", sourceId: "g-1" });

  it.each([
    ["one event", "p1", false, { "ev:g-1:c:e": "p1", "uid:g-1:u": "old" }],
    ["no project for one event", "", false, { "ev:g-1:c:e": "", "uid:g-1:u": "old" }],
    ["automatic for one event", null, false, { "uid:g-1:u": "old" }],
    ["the whole series", "p1", true, { "uid:g-1:u": "p1" }],
    ["automatic for the series", null, true, {}],
  ])("%s", (_, value, whole, expected) => {
    const { actions, store } = setup();
    store.setState((s) => ({ settings: { ...s.settings, eventProjects: { "ev:g-1:c:e": "x", "uid:g-1:u": "old" } } }));
    actions.setEventProject(ev, value, whole);
    expect(store.getState().settings.eventProjects).toEqual(expected);
  });
});

describe("moveNote", () => {
  it("moves nothing when there is no note", () => {
    const { actions, store } = setup();
    const before = store.getState();
    actions.moveNote("a", "b");
    expect(store.getState()).toBe(before);
  });
});
