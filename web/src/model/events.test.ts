import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addDays, startOfDay } from "../i18n/dates";
import { initialClientState } from "../store/clientStore";
import { calendarIndex, calendarOf, countsAsBusy, eventColor, filteredEvents, localOccurrences, visibleEvents } from "./events";
import { calendar, event, project, settings, source } from "./records.fixture";
import type { Event, Source } from "./records";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 4, 6, 9, 0));
});

afterEach(() => {
  vi.useRealTimers();
});

function state(sources: Source[], eventsBySource: Record<string, Event[]>, localEvents: Event[] = [], over = {}) {
  return { ...initialClientState(0, true), settings: settings({ sources, ...over }), eventsBySource, localEvents };
}

const local = source({ id: "local", kind: "local", name: "Pessoal", color: "#7B61D1", accountId: undefined });

describe("visibleEvents", () => {
  const google = source({ calendars: [calendar({ id: "on" }), calendar({ id: "off", enabled: false })] });

  it("hides disabled calendars and sources, keeps events without a calendar", () => {
    const shown = event({ sourceId: "g-1", calendarId: "on" });
    const hidden = event({ sourceId: "g-1", calendarId: "off" });
    const noCalendar = event({ sourceId: "g-1" });
    const disabled = source({ id: "ics-1", kind: "ics", enabled: false });
    const s = state([google, disabled], { "g-1": [shown, hidden, noCalendar], "ics-1": [event({ sourceId: "ics-1" })] });
    expect(visibleEvents(s)).toEqual(expect.arrayContaining([shown, noCalendar]));
    expect(visibleEvents(s)).toHaveLength(2);
  });

  it("drops cancelled events and, when asked, declined ones", () => {
    const cancelled = event({ sourceId: "g-1", status: "cancelled" });
    const declined = event({ sourceId: "g-1", myStatus: "declined" });
    expect(visibleEvents(state([google], { "g-1": [cancelled, declined] }))).toEqual([declined]);
    expect(visibleEvents(state([google], { "g-1": [cancelled, declined] }, [], { hideDeclined: true }))).toEqual([]);
  });

  it("sorts by start, the longer first on equal starts", () => {
    const base = new Date(2024, 4, 6, 10).getTime();
    const short = event({ sourceId: "g-1", start: base, end: base + 1 });
    const long = event({ sourceId: "g-1", start: base, end: base + 5 });
    const early = event({ sourceId: "local", start: base - 10, end: base });
    expect(visibleEvents(state([google, local], { "g-1": [short, long] }, [early]))).toEqual([early, long, short]);
  });

  it("returns the same list while its inputs are the same objects", () => {
    const s = state([google, local], { "g-1": [event({ sourceId: "g-1" })] });
    const first = visibleEvents(s);
    const unrelated = { ...s, now: 5, selectedId: "x" };
    expect(visibleEvents(unrelated)).toBe(first);
    expect(visibleEvents({ ...s, settings: { ...s.settings } })).toBe(first);
    expect(visibleEvents({ ...s, eventsBySource: { ...s.eventsBySource } })).not.toBe(first);
    const again = visibleEvents(s);
    expect(visibleEvents({ ...s, settings: { ...s.settings, hideDeclined: true } })).not.toBe(again);
  });

  it("expands local series", () => {
    const master = event({ id: "local:m", rrule: { freq: "daily", count: 3 } });
    expect(visibleEvents(state([local], {}, [master])).map((e) => e.id)).toEqual([
      `local:m@${master.start}`,
      `local:m@${addDays(master.start, 1)}`,
      `local:m@${addDays(master.start, 2)}`,
    ]);
  });
});

describe("localOccurrences", () => {
  it("is the list itself when nothing repeats", () => {
    const list = [event()];
    expect(localOccurrences(list)).toBe(list);
  });

  it("fixes its window when the list changes, not each day", () => {
    const today = startOfDay(Date.now());
    const list = [event({ id: "local:d", start: addDays(today, -500), end: addDays(today, -500) + 3600_000, rrule: { freq: "daily" } })];
    const first = localOccurrences(list);
    expect(first[0].start).toBe(addDays(today, -400));
    expect(first[first.length - 1].start).toBe(addDays(today, 800));
    vi.setSystemTime(addDays(Date.now(), 3));
    expect(localOccurrences(list)).toBe(first);
    expect(localOccurrences([...list])[0].start).toBe(addDays(today, -397));
  });
});

describe("filteredEvents", () => {
  it("keeps holidays and the filter's project, and is cached", () => {
    const holiday = event({ sourceId: "hol-PT", kind: "holiday", title: "Natal" });
    const inProject = event({ sourceId: "hol-PT", title: "Cliente X" });
    const other = event({ sourceId: "hol-PT", title: "Outro" });
    const holidays = source({ id: "hol-PT", kind: "holidays" });
    const s = {
      ...state([holidays], { "hol-PT": [holiday, inProject, other] }, [], { projects: [project({ id: "x", keywords: ["cliente x"] })] }),
      projectFilter: "x",
    };
    const result = filteredEvents(s);
    expect(result).toEqual([holiday, inProject].sort((a, b) => a.start - b.start || b.end - a.end));
    expect(filteredEvents(s)).toBe(result);
    expect(filteredEvents({ ...s, projectFilter: null })).toBe(visibleEvents(s));
  });
});

describe("calendarIndex and calendarOf", () => {
  const google = source({ calendars: [calendar({ id: "team", name: "Equipa", color: "#0F8B8D" })] });
  const holidays = source({ id: "hol-PT", kind: "holidays", name: "Feriados", color: "#2E9E5B" });

  it("indexes sources and calendar keys with the source's name, kind and busy flag", () => {
    const index = calendarIndex([google, holidays]);
    expect(index.get("g-1/team")).toEqual({ color: "#0F8B8D", name: "Equipa", sourceName: "Trabalho", kind: "google", countsAsBusy: true });
    expect(index.get("hol-PT")?.countsAsBusy).toBe(false);
    expect(calendarIndex([google, holidays])).not.toBe(index);
  });

  it.each([
    ["the calendar key first", { sourceId: "g-1", calendarId: "team" }, "Equipa"],
    ["the source when the calendar is unknown", { sourceId: "g-1", calendarId: "gone" }, "Trabalho"],
    ["nothing for an unknown source", { sourceId: "nope" }, undefined],
  ])("%s", (_, over, name) => {
    expect(calendarOf(event(over), [google, holidays])?.name).toBe(name);
  });
});

describe("eventColor", () => {
  const google = source({ calendars: [calendar({ id: "team", color: "#0F8B8D" })] });
  const p = project({ id: "p", color: "#D9534F", keywords: ["reunião"] });

  it.each([
    ["its own colour first", { color: "#123456" }, "project", "#123456"],
    ["the project's when colouring by project", {}, "project", "#D9534F"],
    ["the calendar's when colouring by calendar", {}, "calendar", "#0F8B8D"],
    ["the calendar's when it has no project", { title: "Outro" }, "project", "#0F8B8D"],
    ["the fallback for an unknown source", { sourceId: "nope" }, "calendar", "#5B7083"],
  ] as const)("%s", (_, over, colorBy, color) => {
    const ev = event({ sourceId: "g-1", calendarId: "team", ...over });
    expect(eventColor(ev, settings({ sources: [google], projects: [p], colorBy }))).toBe(color);
  });
});

describe("countsAsBusy", () => {
  const work = source();
  const holidaysBusy = source({ id: "hol-PT", kind: "holidays", countsAsBusy: true });
  const holidays = source({ id: "hol-2", kind: "holidays" });
  const free = source({ id: "ics-1", kind: "ics", countsAsBusy: false });
  const s = settings({ sources: [work, holidaysBusy, holidays, free] });

  it.each([
    ["busy absent counts", { sourceId: "g-1" }, true],
    ["marked free", { sourceId: "g-1", busy: false }, false],
    ["declined", { sourceId: "g-1", myStatus: "declined" }, false],
    ["a holiday, even in a busy source", { sourceId: "hol-PT", kind: "holiday" }, false],
    ["an event of a busy holidays source", { sourceId: "hol-PT" }, true],
    ["a holidays source defaults to free", { sourceId: "hol-2" }, false],
    ["a free source", { sourceId: "ics-1" }, false],
    ["an unknown source", { sourceId: "nope" }, true],
  ])("%s", (_, over, busy) => {
    expect(countsAsBusy(event(over), s)).toBe(busy);
  });
});
