import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../i18n/translate";
import { event, project } from "../model/records.fixture";
import { createClientStore, initialClientState } from "../store/clientStore";
import type { NoteMeta, Toast } from "../store/records";
import { bindActions } from "../store/actions";
import { bindNoteActions } from "./actions";
import { listedNotes, noProjectFilter, noteDateText, notesMarkdown, shownNotes } from "./notes";

afterEach(() => setLanguage("pt"));

const day = (d: number, h = 0, m = 0) => new Date(2024, 4, d, h, m).getTime();
const meta = (over: Partial<NoteMeta> = {}): NoteMeta => ({
  title: "Revisão",
  start: day(6, 10),
  end: day(6, 11),
  allDay: false,
  sourceId: "local",
  calendar: "Trabalho",
  projectId: null,
  attendees: [],
  updated: 5,
  ...over,
});

function fixture() {
  const visible = [event({ id: "live", title: "Reunião semanal", start: day(9, 14), end: day(9, 15) }), event({ id: "other", title: "Sem nota" })];
  const notes = { old: "decidido: orçamento", live: "pontos\nsegundo", gone: "sem registo", atlas: "Ana confirmou" };
  const noteMeta = {
    old: meta({ title: "Planeamento", start: day(2, 9), end: day(2, 10) }),
    atlas: meta({ title: "Atlas kick-off", projectId: "atlas", start: day(7, 16), end: day(7, 17), attendees: ["ana@acme.pt", "Rui"], calendar: "Atlas" }),
  };
  return listedNotes(notes, noteMeta, visible);
}

describe("listedNotes and shownNotes", () => {
  it("takes the stored record, else one made from a visible event, and sorts latest first with record-less last", () => {
    const list = fixture();
    const live = list.find((note) => note.eventId === "live")!;
    expect(live).toMatchObject({ exists: true, record: { title: "Reunião semanal", updated: 0, projectId: null } });
    expect(list.find((note) => note.eventId === "gone")).toMatchObject({ exists: false, record: null });
    expect(list.find((note) => note.eventId === "old")!.exists).toBe(false);
    expect(shownNotes(list, null, "").map((note) => note.eventId)).toEqual(["live", "atlas", "old", "gone"]);
  });

  it.each([
    ["two words anywhere, any case and accent", null, "ANA   atlas", ["atlas"]],
    ["an attendee address", null, "acme.pt", ["atlas"]],
    ["the calendar", null, "trabalho", ["old"]],
    ["the note text", null, "orcamento", ["old"]],
    ["a project", "atlas", "", ["atlas"]],
    ["no project, record-less notes too", noProjectFilter, "", ["live", "old", "gone"]],
    ["nothing", null, "inexistente", []],
  ] as const)("filters by %s", (_, projectFilter, search, expected) => {
    expect(shownNotes(fixture(), projectFilter, search).map((note) => note.eventId)).toEqual(expected);
  });
});

describe("noteDateText", () => {
  it.each([
    ["a timed record", { start: day(6, 23, 30), end: day(7, 0, 30), allDay: false }, "segunda-feira, 6 de maio de 2024"],
    ["a one-day all-day record", { start: day(6), end: day(7), allDay: true }, "segunda-feira, 6 de maio de 2024"],
    ["an all-day span", { start: day(6), end: day(9), allDay: true }, "6 de maio – 8 de maio de 2024"],
  ])("writes %s", (_, record, expected) => {
    expect(noteDateText(record)).toBe(expected);
  });

  it("follows the language", () => {
    setLanguage("en");
    expect(noteDateText({ start: day(6), end: day(8), allDay: true })).toBe("6 May – 7 May 2024");
  });
});

describe("notesMarkdown", () => {
  it("joins the notes' minutes with rules, with the project's name and '—' without a record", () => {
    const list = shownNotes(fixture(), null, "").filter((note) => note.eventId === "atlas" || note.eventId === "gone");
    expect(notesMarkdown(list, [project({ id: "atlas", name: "Atlas" })])).toBe(
      [
        "# Atlas kick-off",
        "",
        "**Data:** terça-feira, 7 de maio de 2024, 16:00–17:00",
        "**Projeto:** Atlas",
        "**Calendário:** Atlas",
        "**Participantes:** ana@acme.pt, Rui",
        "",
        "Ana confirmou",
        "",
        "---",
        "",
        "# (sem título)",
        "",
        "**Data:** —",
        "",
        "sem registo",
        "",
      ].join("\n"),
    );
  });
});

describe("deleteNote", () => {
  function setup() {
    const store = createClientStore({ ...initialClientState(0), notes: { e1: "texto" }, noteMeta: { e1: meta() } });
    const toasts: Omit<Toast, "id">[] = [];
    const base = bindActions(store);
    const actions = bindNoteActions(store, {
      actions: { saveNote: base.saveNote, pushToast: (text, kind = "info", action) => toasts.push({ text, kind, action }) },
      exportFile: async (name) => name,
      revealPath: async () => undefined,
      now: () => day(8),
    });
    return { store, actions, toasts };
  }

  it("deletes text and record, and undo restores both with a fresh updated", () => {
    const { store, actions, toasts } = setup();
    actions.deleteNote("e1");
    expect(store.getState().notes).toEqual({});
    expect(store.getState().noteMeta).toEqual({});
    expect(toasts[0]).toMatchObject({ text: "Nota eliminada", action: { label: "Anular" } });
    const before = Date.now();
    toasts[0]!.action!.run();
    expect(store.getState().notes.e1).toBe("texto");
    expect(store.getState().noteMeta.e1).toMatchObject({ title: "Revisão" });
    expect(store.getState().noteMeta.e1!.updated).toBeGreaterThanOrEqual(before);
  });

  it("leaves a note written since the deletion alone", () => {
    const { store, actions, toasts } = setup();
    actions.deleteNote("e1");
    store.setState({ notes: { e1: "nova" } });
    toasts[0]!.action!.run();
    expect(store.getState().notes.e1).toBe("nova");
    expect(store.getState().noteMeta).toEqual({});
  });

  it("restores a note whose record was made up on the page without a record", () => {
    const { store, actions, toasts } = setup();
    store.setState({ noteMeta: {} });
    actions.deleteNote("e1");
    toasts[0]!.action!.run();
    expect(store.getState().notes.e1).toBe("texto");
    expect(store.getState().noteMeta).toEqual({});
  });

  it("exports the listed notes to a dated Markdown file", async () => {
    const { actions, toasts } = setup();
    await actions.exportNotes(fixture().slice(0, 1), []);
    expect(toasts[0]!.text).toBe("Exportado para orvalis-notas-2024-05-08.md");
  });
});
