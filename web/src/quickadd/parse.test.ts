import { describe, expect, it } from "vitest";
import { project } from "../model/records.fixture";
import { parseQuickAdd, type QuickAddResult } from "./parse";

const at = (month: number, day: number, hour = 0, minute = 0, year = 2026) => new Date(year, month - 1, day, hour, minute).getTime();
// Wednesday 16 December 2026, 10:00.
const now = at(12, 16, 10);
const atlas = project({ id: "atlas", name: "Atlas", client: "Norte SA" });

type Expected = Partial<QuickAddResult>;

function parse(line: string, when = now, projects = [atlas], duration = 60): QuickAddResult {
  return parseQuickAdd(line, when, duration, projects);
}

function timed(start: number, minutes: number, more: Expected = {}): Expected {
  return { start, end: start + minutes * 60_000, allDay: false, durationMin: minutes, ...more };
}

function allDay(start: number, more: Expected = {}): Expected {
  return { start, end: new Date(new Date(start).setDate(new Date(start).getDate() + 1)).getTime(), allDay: true, ...more };
}

function check(line: string, expected: Expected, when = now) {
  expect(parse(line, when)).toMatchObject(expected);
}

describe("parseQuickAdd", () => {
  it.each<[string, Expected]>([
    ["Reunião ACME amanhã às 15h 45m @Teams", timed(at(12, 17, 15), 45, { title: "Reunião ACME", location: "Teams", hasDate: true, hasTime: true })],
    ["Workshop 3 de dezembro 9:30 por 2h @Porto #atlas", timed(at(12, 3, 9, 30, 2027), 120, { title: "Workshop", location: "Porto", projectId: "atlas" })],
    ["Entrega do relatório 12/11", allDay(at(11, 12, 0, 0, 2027), { title: "Entrega do relatório", hasDate: true, hasTime: false })],
    ["Almoço sexta das 13h às 14h30", timed(at(12, 18, 13), 90, { title: "Almoço" })],
    ["lunch fri 1-2:30pm", timed(at(12, 18, 13), 90, { title: "lunch" })],
    ["call às 9", timed(at(12, 17, 9), 60, { title: "call", hasDate: false })],
    ["standup próxima segunda 9h30 15 min", timed(at(12, 21, 9, 30), 15, { title: "standup" })],
    ["review 31/02", timed(at(12, 16, 10), 60, { title: "review 31/02", hasDate: false, hasTime: false })],
    ["voo das 22h às 2h", timed(at(12, 16, 22), 240, { title: "voo" })],
    ["reunião tonight", allDay(at(12, 16), { title: "reunião", hasDate: true })],
  ])("reads the example %s", (line, expected) => {
    check(line, expected);
  });

  it("keeps an unmatched tag in the line, where it joins the location", () => {
    const result = parseQuickAdd("Workshop 3 de dezembro 9:30 por 2h @Porto #atlas", now, 60, []);
    expect(result).toMatchObject({ title: "Workshop", location: "Porto #atlas" });
    expect(result.projectId).toBeUndefined();
    expect(parse("Planear #zzz amanhã")).toMatchObject({ title: "Planear #zzz", hasDate: true });
  });

  it("gives today's time typed within 15 minutes after it, and the next half hour without a time", () => {
    check("call às 9", timed(at(12, 16, 9), 60), at(12, 16, 9, 10));
    check("jantar", timed(at(12, 16, 10, 30), 60, { title: "jantar", hasDate: false, hasTime: false }), at(12, 16, 10, 7));
    check("jantar", timed(at(12, 16, 10, 30), 60), at(12, 16, 10, 30));
    check("jantar", timed(at(12, 16, 11), 60), at(12, 16, 10, 30) + 1000);
  });

  describe("durations", () => {
    it.each<[string, number, string]>([
      ["Corrida por 1h30", 90, "Corrida"],
      ["sync for 1.5 hours", 90, "sync"],
      ["Foco durante 45 minutos", 45, "Foco"],
      ["Estudo 2 horas", 120, "Estudo"],
      ["Leitura 1,5h", 90, "Leitura"],
      ["Pausa 30 min", 30, "Pausa"],
    ])("%s lasts %i minutes", (line, minutes, title) => {
      check(line, timed(at(12, 16, 10), minutes, { title, hasTime: false }));
    });

    it("reads a number of hours after a time lead word as the time", () => {
      check("Treino às 3 horas", timed(at(12, 16, 15), 60, { title: "Treino", hasTime: true }));
      check("Treino às 9.30h", timed(at(12, 17, 9, 30), 60, { title: "Treino" }));
    });

    it("keeps a fraction of hours that is no clock time as the length after a lead word", () => {
      const result = parse("Leitura às 1,5h");
      expect(result).toMatchObject({ durationMin: 90, hasTime: false });
      expect(new Date(result.start).getHours()).not.toBe(13);
    });

    it("reads a whole number of hours after a start time as the length", () => {
      check("Exame amanhã às 15h 1h30", timed(at(12, 17, 15), 90, { title: "Exame" }));
      check("Exame amanhã às 15h 2h", timed(at(12, 17, 15), 120, { title: "Exame" }));
    });

    it("uses the default length, and lasts at least 5 minutes", () => {
      expect(parseQuickAdd("call amanhã às 9", now, 25, [])).toMatchObject(timed(at(12, 17, 9), 25));
      expect(parseQuickAdd("call amanhã", now, 0, [])).toMatchObject({ allDay: true });
      expect(parseQuickAdd("call", now, 0, [])).toMatchObject(timed(at(12, 16, 10), 60));
      check("ping amanhã às 9 por 2 min", timed(at(12, 17, 9), 5));
    });
  });

  describe("dates", () => {
    it.each<[string, number, string]>([
      ["Jantar depois de amanhã", at(12, 18), "Jantar"],
      ["dinner day after tomorrow", at(12, 18), "dinner"],
      ["Jantar para amanhã", at(12, 17), "Jantar"],
      ["Jantar hoje", at(12, 16), "Jantar"],
      ["Jantar esta noite", at(12, 16), "Jantar"],
      ["Viagem daqui a 3 dias", at(12, 19), "Viagem"],
      ["trip in 20 days", at(1, 5, 0, 0, 2027), "trip"],
      ["Plano próxima semana", at(12, 21), "Plano"],
      ["Plano semana que vem", at(12, 21), "Plano"],
      ["Aula quarta", at(12, 16), "Aula"],
      ["Aula na quarta-feira", at(12, 16), "Aula"],
      ["Aula próxima quarta", at(12, 23), "Aula"],
      ["class next thursday", at(12, 17), "class"],
      ["class on thurs", at(12, 17), "class"],
      ["Feira terça feira", at(12, 22), "Feira"],
      ["Festa sábado", at(12, 19), "Festa"],
      ["Consulta 9.05.2027", at(5, 9, 0, 0, 2027), "Consulta"],
      ["Consulta 24/12/26", at(12, 24), "Consulta"],
      ["Natal 25/12", at(12, 25), "Natal"],
      ["Prazo 3rd december 2026", at(12, 3), "Prazo"],
      ["Prazo 3 de dezembro de 2026", at(12, 3), "Prazo"],
      ["Prazo a 5 jan.", at(1, 5, 0, 0, 2027), "Prazo"],
      ["Deadline december 3rd, 2026", at(12, 3), "Deadline"],
      ["Deadline on dec 20", at(12, 20), "Deadline"],
      ["Renda dia 31", at(12, 31), "Renda"],
      ["Renda no dia 15", at(1, 15, 0, 0, 2027), "Renda"],
      ["Renda dia 16", at(12, 16), "Renda"],
    ])("%s is on the given day", (line, day, title) => {
      check(line, allDay(day, { title, hasDate: true }));
    });

    it("takes only dates that exist", () => {
      check("review 31/02", { title: "review 31/02", hasDate: false });
      check("review 29/02", { title: "review", start: at(2, 29, 0, 0, 2028), hasDate: true }, at(3, 1, 10, 0, 2027));
      check("review 30 de fevereiro", { title: "review 30 de fevereiro", hasDate: false });
      check("Renda dia 32", { title: "Renda dia 32", hasDate: false });
    });

    it("looks for day 31 in the months that have one", () => {
      check("Renda dia 31", allDay(at(12, 31)), at(11, 16, 10));
      check("Renda dia 30", allDay(at(3, 30, 0, 0, 2027)), at(2, 1, 10, 0, 2027));
    });

    it("reads next week on a Monday as the Monday after", () => {
      const monday = at(12, 21, 10);
      check("Plano next week", allDay(at(12, 28)), monday);
      check("Plano segunda", allDay(at(12, 21)), monday);
      check("Plano next monday", allDay(at(12, 28)), monday);
    });

    it("reads a dotted day and month after a time lead word as a time", () => {
      check("reunião às 9.05", timed(at(12, 17, 9, 5), 60, { title: "reunião", hasDate: false, hasTime: true }));
      check("reunião pelas 10.30", timed(at(12, 16, 10, 30), 60, { title: "reunião" }));
      check("meeting at 9.05", timed(at(12, 17, 9, 5), 60, { title: "meeting" }));
      check("reunião às 9.05.2027", allDay(at(5, 9, 0, 0, 2027), { title: "reunião", hasTime: false }));
      check("reunião a 9.05", allDay(at(5, 9, 0, 0, 2027), { title: "reunião" }));
      check("reunião 9.05", allDay(at(5, 9, 0, 0, 2027), { title: "reunião" }));
      check("reunião às 9/05", allDay(at(5, 9, 0, 0, 2027), { title: "reunião" }));
    });
  });

  describe("times", () => {
    it.each<[string, number, number, number, string]>([
      ["Almoço das 2 às 4", 14, 0, 120, "Almoço"],
      ["Aula de 9 a 11", 9, 0, 120, "Aula"],
      ["Turno entre 14 e 16", 14, 0, 120, "Turno"],
      ["Shift from 9am to 5pm", 9, 0, 480, "Shift"],
      ["Turno 9h-10h", 9, 0, 60, "Turno"],
      ["brunch 11-1pm", 11, 0, 120, "brunch"],
      ["Jogo das 11 às 1", 11, 0, 120, "Jogo"],
      ["Jantar às 7 da tarde", 19, 0, 60, "Jantar"],
      ["dinner at 7 in the evening", 19, 0, 60, "dinner"],
      ["Jantar 20h da noite", 20, 0, 60, "Jantar"],
      ["Café às 3", 15, 0, 60, "Café"],
      ["Café às 7", 7, 0, 60, "Café"],
      ["Café 8:45", 8, 45, 60, "Café"],
      ["Café 3pm", 15, 0, 60, "Café"],
      ["party 12am", 0, 0, 60, "party"],
      ["party 12pm", 12, 0, 60, "party"],
      ["Almoço ao meio-dia", 12, 0, 60, "Almoço"],
      ["lunch at noon", 12, 0, 60, "lunch"],
      ["Fecho à meia-noite", 0, 0, 60, "Fecho"],
    ])("%s starts at %i:%i and lasts %i minutes", (line, hour, minute, minutes, title) => {
      const result = parse(`${line} amanhã`);
      expect(result).toMatchObject(timed(at(12, 17, hour, minute), minutes, { title }));
    });

    it("leaves a range of two bare numbers and invalid times in the title", () => {
      check("Turno 9-17 amanhã", allDay(at(12, 17), { title: "Turno 9-17", hasTime: false }));
      check("Festa 25h amanhã", allDay(at(12, 17), { title: "Festa 25h" }));
      check("Festa às 25h amanhã", allDay(at(12, 17), { title: "Festa às 25h" }));
      check("Festa 13pm amanhã", allDay(at(12, 17), { title: "Festa 13pm" }));
      check("Festa 9:75 amanhã", allDay(at(12, 17), { title: "Festa 9:75" }));
    });

    it("treats 24:00 as the end of the day", () => {
      check("Fecho amanhã 24:00", timed(at(12, 18), 60));
    });

    it("makes an all-day phrase win over a time", () => {
      check("Retiro dia inteiro amanhã às 10h", allDay(at(12, 17), { title: "Retiro", hasTime: true }));
      check("Offsite all-day", allDay(at(12, 16), { title: "Offsite", hasDate: false }));
      check("Retiro todo o dia", allDay(at(12, 16), { title: "Retiro" }));
    });
  });

  describe("words", () => {
    it("matches whole words only; an underscore is no letter", () => {
      check("Hojeamanhã", { title: "Hojeamanhã", hasDate: false });
      check("nota_amanhã", allDay(at(12, 17), { title: "nota_" }));
      check("x2amanhã", { title: "x2amanhã", hasDate: false });
    });

    it("keeps an emoji in the title with the positions after it right", () => {
      check("🎉 Festa amanhã às 20h @Casa 🏠", timed(at(12, 17, 20), 60, { title: "🎉 Festa", location: "Casa 🏠" }));
    });

    it("finds the project by name, name prefix or client, ignoring archived ones", () => {
      const projects = [project({ id: "old", name: "Atlas velho", archived: true }), project({ id: "p2", name: "Casa Nova", client: "Norte" }), atlas];
      expect(parseQuickAdd("obra #casanova", now, 60, projects)).toMatchObject({ projectId: "p2", title: "obra" });
      expect(parseQuickAdd("obra #atl", now, 60, projects)).toMatchObject({ projectId: "atlas" });
      expect(parseQuickAdd("obra #norte", now, 60, projects)).toMatchObject({ projectId: "p2" });
      expect(parseQuickAdd("obra #zz #atlas", now, 60, projects)).toMatchObject({ projectId: "atlas", title: "obra #zz" });
      expect(parseQuickAdd("obra#atlas", now, 60, projects)).toMatchObject({ title: "obra#atlas" });
    });

    it("keeps an @ with nothing after it in the title", () => {
      check("Café @ amanhã", allDay(at(12, 17), { title: "Café @" }));
    });

    it.each([
      ["Reunião de equipa amanhã às 15h em", "Reunião de equipa"],
      ["Café, na  -  amanhã", "Café"],
      ["– Revisão : amanhã ;", "Revisão"],
      ["Reunião ÀS amanhã", "Reunião"],
      ["Call with Ana on at tomorrow", "Call with Ana"],
      ["para", "para"],
    ])("cleans %s to %s", (line, title) => {
      expect(parse(line).title).toBe(title);
    });

    it("gives an empty title for a line of nothing but a time", () => {
      expect(parse("amanhã às 10h").title).toBe("");
    });
  });

  it.runIf(process.env.TZ === "Europe/Lisbon")("keeps the wall time on the day summer time starts", () => {
    // Sunday 29 March 2026: 01:00 jumps to 02:00 in Lisbon.
    const saturday = at(3, 28, 10);
    const result = parseQuickAdd("Corrida amanhã às 9h", saturday, 60, []);
    expect(new Date(result.start).toString()).toContain("Sun Mar 29 2026 09:00:00 GMT+0100");
    expect(parseQuickAdd("Corrida amanhã", saturday, 60, []).end - at(3, 29)).toBe(23 * 3_600_000);
  });
});
