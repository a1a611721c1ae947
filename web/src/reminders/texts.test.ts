import { afterEach, describe, expect, it } from "vitest";
import { addDays, startOfDay } from "../i18n/dates";
import { setHour12, setLanguage } from "../i18n/translate";
import { settings } from "../model/records.fixture";
import { at, meeting } from "./engine.fixture";
import { activeReminderOf, reminderToast, reminderWhen, trayUpdate } from "./texts";

afterEach(() => {
  setLanguage("pt");
  setHour12(false);
});

describe("reminderWhen", () => {
  it.each([
    [at(10, 0), at(9, 50), "em 10 min"],
    [at(10, 0), at(9, 59, 31), "a começar agora"],
    [at(10, 0), at(10, 0, 29), "a começar agora"],
    [at(10, 0), at(10, 3), "começou há 3 min"],
  ])("start %i at %i: %s", (start, now, text) => {
    expect(reminderWhen(start, now)).toBe(text);
  });
});

describe("reminderToast", () => {
  const day = startOfDay(at(12, 0));
  it.each([
    {
      what: "a meeting with a link and provider",
      event: meeting(at(10, 0), { id: "g:1", title: "Revisão", meetingUrl: "https://meet.google.com/abc-defg-hij", meetingProvider: "Google Meet", location: "Sala 2" }),
      options: {},
      toast: {
        title: "Revisão",
        body: "10:00–11:00, em 10 min\nGoogle Meet",
        joinUrl: "https://meet.google.com/abc-defg-hij",
        joinLabel: "Entrar",
        openLabel: "Abrir",
        eventId: "g:1",
        silent: false,
        persistent: false,
      },
    },
    {
      what: "a meeting with a location only, silent and persistent",
      event: meeting(at(10, 0), { id: "g:2", title: "", location: "Sala 2" }),
      options: { sound: false, persistentToast: true },
      toast: {
        title: "(sem título)",
        body: "10:00–11:00, em 10 min\nSala 2",
        joinLabel: "Entrar",
        openLabel: "Abrir",
        eventId: "g:2",
        silent: true,
        persistent: true,
      },
    },
    {
      what: "an all-day event: no final comma, no second line",
      event: meeting(day, { id: "g:3", title: "Férias", allDay: true, end: addDays(day, 1) }),
      options: {},
      toast: { title: "Férias", body: "Dia inteiro", joinLabel: "Entrar", openLabel: "Abrir", eventId: "g:3", silent: false, persistent: false },
    },
  ])("$what", ({ event, options, toast }) => {
    const s = settings({ reminders: { ...settings().reminders, ...options } });
    expect(reminderToast(activeReminderOf(event, s), s, at(9, 50))).toEqual(toast);
  });

  it("follows the language and clock format", () => {
    setLanguage("en");
    setHour12(true);
    const s = settings();
    const body = reminderToast(activeReminderOf(meeting(at(14, 0)), s), s, at(14, 2)).body;
    expect(body).toMatch(/^02:00\sPM–03:00\sPM, started 2 min ago$/i);
  });
});

describe("activeReminderOf", () => {
  it("takes the calendar's name and colour", () => {
    const s = settings();
    expect(activeReminderOf(meeting(at(10, 0), { id: "local:z" }), s)).toEqual({
      eventId: "local:z",
      title: "Reunião de equipa",
      start: at(10, 0),
      end: at(11, 0),
      allDay: false,
      color: "#7B61D1",
      calendarName: "Pessoal",
    });
  });
});

describe("trayUpdate", () => {
  it("cuts the join label's title to 48 characters", () => {
    const sixty = "Planeamento trimestral com a equipa de produto ".padEnd(60, "x");
    expect(sixty).toHaveLength(60);
    const update = trayUpdate([meeting(at(10, 5), { title: sixty, meetingUrl: "https://x.example/j" })], at(10, 0), settings());
    expect(update.joinLabel).toBe(`Entrar: ${sixty.slice(0, 48)}`);
    expect(Array.from(update.joinLabel.slice("Entrar: ".length))).toHaveLength(48);
  });

  it("never cuts a character in two", () => {
    const title = "é".repeat(47) + "😀" + "fim";
    const update = trayUpdate([meeting(at(10, 5), { title, meetingUrl: "https://x.example/j" })], at(10, 0), settings());
    expect(update.joinLabel).toBe(`Entrar: ${"é".repeat(47)}😀`);
  });
});
