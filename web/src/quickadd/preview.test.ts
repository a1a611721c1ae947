import { afterEach, describe, expect, it } from "vitest";
import { setHour12, setLanguage } from "../i18n/translate";
import { project } from "../model/records.fixture";
import { parseQuickAdd } from "./parse";
import { quickDraft, quickProject, quickWhenText } from "./preview";

const at = (month: number, day: number, hour = 0, minute = 0) => new Date(2026, month - 1, day, hour, minute).getTime();
const now = at(12, 16, 10);

afterEach(() => {
  setLanguage("pt");
  setHour12(false);
});

describe("quickWhenText", () => {
  it.each([
    ["pt", { start: at(12, 17), end: at(12, 18), allDay: true }, "Quinta-feira, 17 de dezembro, dia inteiro", undefined],
    ["en", { start: at(12, 17), end: at(12, 18), allDay: true }, "Thursday 17 December, all day", undefined],
    ["pt", { start: at(12, 30), end: new Date(2027, 0, 3).getTime(), allDay: true }, "30 de dezembro – 2 de janeiro de 2027", undefined],
    ["pt", { start: at(12, 17, 15), end: at(12, 17, 15, 45), allDay: false }, "Quinta-feira, 17 de dezembro, 15:00–15:45", "45 min"],
    ["en", { start: at(12, 18, 13), end: at(12, 18, 14, 30), allDay: false }, "Friday 18 December, 13:00–14:30", "1 h 30"],
  ] as const)("in %s gives %s", (language, result, when, duration) => {
    setLanguage(language);
    expect(quickWhenText(result, now)).toEqual(duration === undefined ? { when } : { when, duration });
  });

  // A date outside the current year shows its year; "3 de dezembro" typed after that day means next year.
  it.each([
    ["pt", "Workshop 3 de dezembro 9:30 por 2h", "Sexta-feira, 3 de dezembro de 2027, 09:30–11:30"],
    ["en", "Workshop 3 December 9:30 for 2h", "Friday, 3 December 2027, 09:30–11:30"],
    ["pt", "Entrega 12/11", "Sexta-feira, 12 de novembro de 2027, dia inteiro"],
    ["pt", "Entrega 20/12", "Domingo, 20 de dezembro, dia inteiro"],
    ["pt", "Jantar 31/12 20h", "Quinta-feira, 31 de dezembro, 20:00–21:00"],
    ["en", "Review 2 january 2025", "Thursday, 2 January 2025, all day"],
  ] as const)("in %s, %s previews as %s", (language, line, when) => {
    setLanguage(language);
    expect(quickWhenText(parseQuickAdd(line, now, 60, []), now).when).toBe(when);
  });
});

describe("quickDraft", () => {
  const atlas = project({ id: "atlas", name: "Atlas" });
  const other = project({ id: "other", name: "Outro" });

  it("carries the parsed fields to the chosen calendar", () => {
    const result = parseQuickAdd("Reunião ACME amanhã às 15h 45m @Teams", now, 60, []);
    expect(quickDraft(result, "g-1/primary", null, [atlas])).toEqual({
      title: "Reunião ACME",
      start: at(12, 17, 15),
      end: at(12, 17, 15, 45),
      allDay: false,
      target: "g-1/primary",
      location: "Teams",
      description: "",
      attendees: "",
      addMeeting: false,
      reminder: null,
    });
  });

  it("takes the tag's project, else the filter's when it names one", () => {
    const tagged = parseQuickAdd("obra #atlas", now, 60, [atlas, other]);
    const plain = parseQuickAdd("obra", now, 60, [atlas, other]);
    expect(quickDraft(tagged, "local", "other", [atlas, other]).projectId).toBe("atlas");
    expect(quickDraft(plain, "local", "other", [atlas, other]).projectId).toBe("other");
    expect("projectId" in quickDraft(plain, "local", "", [atlas, other])).toBe(false);
    expect("projectId" in quickDraft(plain, "local", "gone", [atlas, other])).toBe(false);
    expect(quickProject(plain, null, [atlas])).toBeUndefined();
  });
});
