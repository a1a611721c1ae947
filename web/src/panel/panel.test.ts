import { beforeEach, describe, expect, it } from "vitest";
import { HOUR, MINUTE } from "../i18n/dates";
import { setLanguage } from "../i18n/translate";
import { event, settings, source } from "../model/records.fixture";
import type { Weather } from "../store/records";
import { dayRows, hourlyStrip, nextMeeting, todayFigures, todaySummary, unreadEntries } from "./panel";

// Wednesday 8 May 2024 and Saturday 11 May 2024, local wall times.
const at = (h: number, m = 0, day = 8) => new Date(2024, 4, day, h, m).getTime();
const s = settings({
  sources: [source({ id: "local", kind: "local" }), source({ id: "g-1" }), source({ id: "g-2", enabled: false }), source({ id: "hol", kind: "holidays", countsAsBusy: false })],
});

describe("today's figures", () => {
  beforeEach(() => setLanguage("pt"));

  it.each([
    [
      "two overlapping meetings",
      [event({ start: at(10), end: at(11) }), event({ start: at(10, 30), end: at(11, 30) })],
      { busy: 90, free: 450, overlaps: 1 },
      "2 reuniões, 1 h 30 ocupado, 7 h 30 livre no horário",
    ],
    [
      "one meeting seen in two calendars",
      [event({ uid: "same", start: at(10), end: at(11) }), event({ uid: "same", sourceId: "g-1", title: "Outra", start: at(10), end: at(11) })],
      { busy: 60, free: 480, overlaps: 0 },
      "2 reuniões, 1 h ocupado, 8 h livre no horário",
    ],
    [
      "meetings clipped to the working hours, a free event and a holiday left out",
      [
        event({ start: at(7), end: at(9, 30) }),
        event({ start: at(17, 30), end: at(20) }),
        event({ start: at(12), end: at(13), busy: false }),
        event({ sourceId: "hol", kind: "holiday", start: at(0), end: at(0, 0, 9), allDay: true }),
      ],
      { busy: 60, free: 480, overlaps: 0 },
      "2 reuniões, 1 h ocupado, 8 h livre no horário",
    ],
    ["one meeting", [event({ start: at(14), end: at(14, 45) })], { busy: 45, free: 495, overlaps: 0 }, "1 reunião, 45 min ocupado, 8 h 15 livre no horário"],
  ])("%s", (_name, events, figures, summary) => {
    const today = todayFigures(events, at(8), s);
    expect({ busy: today.busyMinutes, free: today.freeMinutes, overlaps: today.overlaps }).toEqual(figures);
    expect(todaySummary(today)).toBe(summary);
  });

  it.each([
    [2, "Dia fora do horário de trabalho, com 2 eventos."],
    [1, "Dia fora do horário de trabalho, com 1 evento."],
    [0, "Dia fora do horário de trabalho."],
  ])("on a day off with %i meetings", (count, summary) => {
    const events = [event({ start: at(10, 0, 11), end: at(11, 0, 11) }), event({ start: at(15, 0, 11), end: at(16, 0, 11) })].slice(0, count);
    const today = todayFigures(events, at(9, 0, 11), s);
    expect(today.workDay).toBe(false);
    expect(today.freeMinutes).toBe(0);
    expect(todaySummary(today)).toBe(summary);
  });

  it("keeps the rest of the day: all-day first, then by start, without what has ended", () => {
    const allDay = event({ title: "Feriado", start: at(0), end: at(0, 0, 9), allDay: true });
    const events = [event({ title: "tarde", start: at(15), end: at(16) }), event({ title: "passou", start: at(8), end: at(9) }), allDay, event({ title: "agora", start: at(9, 30), end: at(10, 30) }), event({ title: "amanhã", start: at(9, 0, 9), end: at(10, 0, 9) })];
    expect(todayFigures(events, at(10), s).rest.map((e) => e.title)).toEqual(["Feriado", "agora", "tarde"]);
  });
});

describe("the next meeting", () => {
  it("is tomorrow's first meeting, marked as another day", () => {
    const tomorrow = event({ title: "amanhã", start: at(9, 0, 9), end: at(10, 0, 9) });
    const shown = nextMeeting([event({ start: at(8), end: at(9) }), tomorrow], at(18), s)!;
    expect(shown).toMatchObject({ event: tomorrow, running: false, laterDay: true, minutesLeft: 15 * 60, after: undefined });
  });

  it("while one runs, counts to its end and names the next one of today", () => {
    const running = event({ title: "agora", start: at(10), end: at(11) });
    const later = event({ title: "depois", start: at(15), end: at(16) });
    const free = event({ title: "livre com link", start: at(10, 30), end: at(10, 45), busy: false, meetingUrl: "https://meet.google.com/a" });
    const declined = event({ title: "recusada", start: at(10, 20), end: at(10, 50), myStatus: "declined" });
    // In start order, as the visible events come.
    const shown = nextMeeting([running, declined, free, later], at(10, 20) + 30_000, s)!;
    expect(shown.event.title).toBe("agora");
    expect(shown.running).toBe(true);
    expect(shown.minutesLeft).toBe(40);
    // The free event with a link is the next one to start.
    expect(shown.after?.title).toBe("livre com link");
  });

  it("is none without candidates", () => {
    expect(nextMeeting([event({ start: at(8), end: at(9) }), event({ start: at(11), end: at(12), allDay: true })], at(10), s)).toBeUndefined();
  });
});

describe("the forecast", () => {
  const day = (date: string, min: number, max: number) => ({ date, code: 0, min, max, precip: 0, sunrise: "", sunset: "" });

  it("places each day's range on the week's span, at least 6 % wide", () => {
    const rows = dayRows([day("2024-05-08", 10, 20), day("2024-05-09", 14, 14), day("2024-05-10", 12, 30)], at(10), () => "quinta-feira");
    expect(rows.map((r) => [r.label, r.left, r.width])).toEqual([
      ["Hoje", 0, 0.5],
      ["qui", 0.2, 0.06],
      ["qui", 0.1, 0.9],
    ]);
  });

  it("takes a span of at least one degree", () => {
    expect(dayRows([day("2024-05-08", 15, 15), day("2024-05-09", 15.5, 15.5)], at(10), () => "x").map((r) => r.left)).toEqual([0, 0.5]);
  });

  it("strips twelve hours from half an hour ago, day from 07:00 to 19:59", () => {
    const hourly: Weather["hourly"] = Array.from({ length: 24 }, (_, i) => ({ time: at(0) + i * HOUR, temp: i, code: 0, precip: 0 }));
    const strip = hourlyStrip(hourly, at(6, 29));
    expect(strip.map((h) => h.temp)).toEqual([6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]);
    expect(strip.filter((h) => !h.isDay).map((h) => h.temp)).toEqual([6]);
    expect(hourlyStrip(hourly, at(6, 31) + MINUTE)[0]!.temp).toBe(7);
    expect(hourlyStrip(hourly, at(15)).filter((h) => !h.isDay).map((h) => h.temp)).toEqual([20, 21, 22, 23]);
  });
});

describe("unread mail", () => {
  it("lists the enabled sources' counts in settings order", () => {
    const count = (id: string) => ({ id, label: id, count: 1, kind: "google" as const, link: "" });
    expect(unreadEntries(s, { "g-2": [count("off")], "g-1": [count("a"), count("b")], local: [count("c")] }).map((u) => u.id)).toEqual(["c", "a", "b"]);
  });
});
