import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../i18n/translate";
import { project } from "../model/records.fixture";
import { defaultSettings } from "../store/settings";
import { holdGoogleSecret } from "../store/googleSecret";
import {
  addReminderDefault,
  mondayToSunday,
  newProject,
  refreshLabel,
  reminderChips,
  settingsExportText,
  splitEmails,
  splitKeywords,
  syncRangeDays,
  toggleWorkDay,
} from "./rules";

afterEach(() => setLanguage("pt"));

describe("syncRangeDays", () => {
  it.each([
    ["3", 7, 30],
    ["30", 30, 30],
    ["", 60, 365],
    ["0", 60, 365],
    ["abc", 60, 365],
    ["5000", 5000, 5000],
    ["1e12", 36_500, 36_500],
    ["45.5", 45, 45],
    ["-20", 7, 30],
    ["Infinity", 60, 365],
  ])("%j stores %i days back and %i days ahead", (entry, past, future) => {
    expect(syncRangeDays(entry, "past")).toBe(past);
    expect(syncRangeDays(entry, "future")).toBe(future);
  });
});

describe("text fields split on blur", () => {
  it("keeps the pieces of the e-mail field that hold @", () => {
    expect(splitEmails(" ana@empresa.pt,, rui@cliente.com;eu@x.pt\n  nada ; @ ")).toEqual(["ana@empresa.pt", "rui@cliente.com", "eu@x.pt", "@"]);
    expect(splitEmails("")).toEqual([]);
  });

  it("splits keywords at commas only, trimmed, empty pieces dropped", () => {
    expect(splitKeywords(" ACME , @acme.com,, Projeto Atlas ,")).toEqual(["ACME", "@acme.com", "Projeto Atlas"]);
  });
});

describe("default reminders", () => {
  it.each([
    ["", [10, 1], [10, 1, 0]],
    ["  ", [10, 0], [10, 0]],
    ["15", [10, 1], [10, 1, 15]],
    ["10", [10, 1], [10, 1]],
    ["10080", [], [10080]],
    ["10081", [], []],
    ["-1", [], []],
    ["abc", [], []],
  ])("entry %j on %j gives %j", (entry, before, after) => {
    expect(addReminderDefault(before, entry)).toEqual(after);
  });

  it("returns the same list when nothing is added, and shows the largest first", () => {
    const defaults = [10, 1];
    expect(addReminderDefault(defaults, "10")).toBe(defaults);
    expect(reminderChips([1, 30, 0, 10])).toEqual([30, 10, 1, 0]);
  });
});

describe("working days", () => {
  it.each([
    [[1, 2, 3, 4, 5], 3, [1, 2, 4, 5]],
    [[1, 2, 3, 4, 5], 0, [0, 1, 2, 3, 4, 5]],
    [[5, 1], 6, [1, 5, 6]],
    [[], 2, [2]],
  ])("%j toggling %i gives %j", (days, day, after) => {
    expect(toggleWorkDay(days, day)).toEqual(after);
  });

  it("offers Monday to Sunday of the current week", () => {
    const days = mondayToSunday(new Date(2024, 4, 8, 10).getTime());
    expect(days.map((d) => new Date(d).getDay())).toEqual([1, 2, 3, 4, 5, 6, 0]);
    expect(days.map((d) => new Date(d).getDate())).toEqual([6, 7, 8, 9, 10, 11, 12]);
  });
});

describe("newProject", () => {
  it("numbers the project after those before it and takes the palette colour three further", () => {
    const first = newProject([]);
    expect(first).toMatchObject({ name: "Novo projeto 1", color: "#C88A12", keywords: [], calendars: [], billable: true });
    expect(first.id).toMatch(/^p[0-9a-z]{2,14}$/);
    setLanguage("en");
    const fourth = newProject([project({ id: "a" }), project({ id: "b" }), project({ id: "c" })]);
    expect(fourth).toMatchObject({ name: "New project 4", color: "#7B61D1" });
    expect(fourth.rate).toBeUndefined();
    expect(newProject([]).id).not.toBe(first.id);
  });
});

describe("settingsExportText", () => {
  it("writes two-space JSON with an empty Google client secret, whatever secret is held", () => {
    holdGoogleSecret("segredo");
    const text = settingsExportText({ ...defaultSettings, google: { clientId: "id.apps" } });
    expect(text).toContain('\n  "language": "pt",');
    const parsed = JSON.parse(text);
    expect(parsed.google).toEqual({ clientId: "id.apps", clientSecret: "" });
    expect(text).not.toContain("segredo");
    expect(parsed.syncPastDays).toBe(60);
    holdGoogleSecret("");
  });
});

describe("refreshLabel", () => {
  it.each([
    [5, "5 min"],
    [30, "30 min"],
    [60, "1 h"],
    [180, "3 h"],
    [1440, "24 h"],
  ])("%i → %s", (minutes, text) => expect(refreshLabel(minutes)).toBe(text));
});
