import { describe, expect, it } from "vitest";
import { addDays, startOfDay } from "../i18n/dates";
import { event } from "../model/records.fixture";
import type { Bookmark } from "../store/records";
import { commandsOf, commandTable, type PaletteCommandId } from "./commandTable";
import { shortcutFor, type KeyContext, type KeyInput } from "./keys";
import { bookmarkHint, bookmarkLabel, paletteSearch } from "./search";

// Every command of the table, as the palette lists them once all actions exist.
const allCommands = commandsOf(commandTable, Object.fromEntries(commandTable.map((row) => [row.id, () => undefined])) as Record<PaletteCommandId, () => void>);
const labels = (list: { label: string }[]) => list.map((item) => item.label);

const now = new Date(2024, 4, 8, 10).getTime();
const at = (days: number, hour: number) => addDays(startOfDay(now), days) + hour * 3_600_000;

const bookmark = (id: string, over: Partial<Bookmark> = {}): Bookmark => ({ id, projectId: null, title: id, url: `https://${id}.pt/`, created: 0, ...over });

describe("paletteSearch", () => {
  const visible = [
    event({ id: "past-old", title: "Reunião de arranque", start: at(-9, 10), end: at(-9, 11) }),
    event({ id: "past-new", title: "Reunião de revisão", start: at(-2, 10), end: at(-2, 11) }),
    event({ id: "now", title: "Reunião diária", start: at(0, 9), end: at(0, 11) }),
    event({ id: "later", title: "Reunião trimestral", start: at(3, 9), end: at(3, 10), attendees: [{ email: "ana@acme.pt", name: "Ana Sousa" }] }),
    event({ id: "soon", title: "Reunião de equipa", start: at(1, 9), end: at(1, 10) }),
    event({ id: "loc", title: "Almoço", location: "Tema Café", start: at(2, 13), end: at(2, 14) }),
    event({ id: "desc", title: "Pausa", description: `${"x ".repeat(260)}escondido`, start: at(2, 15), end: at(2, 16) }),
  ];

  it.each([
    ["an empty text: the first six commands", "", ["Ir para hoje", "Entrar na próxima reunião", "Criar evento", "Sincronizar calendários", "Silenciar alertas durante 1 hora", "Criação rápida"], []],
    ["one letter: commands only", "r", labels(allCommands.filter((c) => c.label.toLowerCase().includes("r"))), []],
    ["the theme commands", "tema", ["Tema: Claro", "Tema: Escuro", "Tema: Sistema"], ["loc"]],
    [
      "'calendario' without its accent",
      "calendario",
      ["Sincronizar calendários", "Calendário: Dia", "Calendário: Semana", "Calendário: Mês", "Calendário: Ano", "Calendário: Agenda", "Adicionar calendário"],
      [],
    ],
    ["two words, one through an attendee", "ana reuniao", [], ["later"]],
    ["upcoming by start, then ended, the most recent first", "reuniao", ["Entrar na próxima reunião"], ["now", "soon", "later", "past-new", "past-old"]],
    ["only the first 500 characters of a description", "escondido", [], []],
  ])("finds %s", (_, text, commands, events) => {
    const found = paletteSearch(text, visible, [], allCommands, now);
    expect(labels(found.commands)).toEqual(commands);
    expect(found.events.map((e) => e.id)).toEqual(events);
  });

  it("keeps at most 40 events and 8 bookmarks, bookmarks in bookmark order", () => {
    const many = Array.from({ length: 50 }, (_, i) => event({ title: `Sync ${i}`, start: at(1, 0) + i * 60_000, end: at(1, 1) }));
    const marks = Array.from({ length: 10 }, (_, i) => bookmark(`sync${i}`, { opens: i }));
    const found = paletteSearch("sync", many, marks, allCommands, now);
    expect(found.events).toHaveLength(40);
    expect(found.events[0]!.title).toBe("Sync 0");
    expect(found.bookmarks.map((b) => b.id)).toEqual(["sync9", "sync8", "sync7", "sync6", "sync5", "sync4", "sync3", "sync2"]);
    expect(paletteSearch("s", many, marks, allCommands, now).bookmarks).toEqual([]);
  });

  it("labels and hints a bookmark", () => {
    expect(bookmarkLabel(bookmark("a", { group: "Docs", title: "Plano" }))).toBe("Docs: Plano");
    expect(bookmarkLabel(bookmark("a", { title: "Plano" }))).toBe("Plano");
    expect(bookmarkHint("HTTPS://acme.sharepoint.com/sites/projeto/documentos/partilhados")).toBe("acme.sharepoint.com/sites/projeto/docume");
    expect(bookmarkHint("mailto:ana@acme.pt")).toBe("mailto:ana@acme.pt");
  });
});

describe("shortcutFor", () => {
  const key = (k: string, mods: Partial<KeyInput> = {}): KeyInput => ({ key: k, ctrl: false, alt: false, meta: false, ...mods });
  const calm: KeyContext = { editable: false, handled: false, overlayOpen: false, page: "calendar" };

  it.each([
    ["Ctrl R", key("r", { ctrl: true }), { ...calm, overlayOpen: true, editable: true }, { action: { kind: "sync" }, prevent: true }],
    ["Ctrl Shift R", key("R", { ctrl: true }), calm, { action: { kind: "sync" }, prevent: true }],
    ["F5 in a field", key("F5"), { ...calm, editable: true }, { action: { kind: "sync" }, prevent: true }],
    ["Ctrl P", key("p", { ctrl: true }), calm, { action: { kind: "none" }, prevent: true }],
    ["Ctrl Alt R", key("r", { ctrl: true, alt: true }), calm, null],
    ["Ctrl K in a dialog", key("k", { ctrl: true }), { ...calm, overlayOpen: true }, { action: { kind: "palette" }, prevent: true }],
    ["Ctrl F", key("f", { ctrl: true }), calm, { action: { kind: "palette" }, prevent: true }],
    ["Ctrl J while typing", key("j", { ctrl: true }), { ...calm, editable: true }, { action: { kind: "join" }, prevent: true }],
    ["/", key("/"), calm, { action: { kind: "palette" }, prevent: true }],
    ["q", key("q"), calm, { action: { kind: "quick" }, prevent: true }],
    ["Shift Q", key("Q"), calm, { action: { kind: "quick" }, prevent: true }],
    ["t", key("t"), calm, { action: { kind: "today" }, prevent: false }],
    ["m", key("m"), { ...calm, page: "notes" }, { action: { kind: "view", view: "month" }, prevent: false }],
    ["n", key("n"), calm, { action: { kind: "new" }, prevent: true }],
    ["?", key("?"), calm, { action: { kind: "help" }, prevent: false }],
    ["Arrow Left on the calendar", key("ArrowLeft"), calm, { action: { kind: "step", direction: -1 }, prevent: false }],
    ["Arrow Right on the calendar", key("ArrowRight"), calm, { action: { kind: "step", direction: 1 }, prevent: false }],
    ["Escape", key("Escape"), calm, { action: { kind: "deselect" }, prevent: false }],
    ["Arrow Left on the settings page", key("ArrowLeft"), { ...calm, page: "settings" }, null],
    ["n while typing", key("n"), { ...calm, editable: true }, null],
    ["an arrow the month picker has handled", key("ArrowRight"), { ...calm, handled: true }, null],
    ["Ctrl R a control has handled", key("r", { ctrl: true }), { ...calm, handled: true }, { action: { kind: "sync" }, prevent: true }],
    ["n with a dialog open", key("n"), { ...calm, overlayOpen: true }, null],
    ["Ctrl N", key("n", { ctrl: true }), calm, null],
    ["Alt D", key("d", { alt: true }), calm, null],
    ["Meta T", key("t", { meta: true }), calm, null],
    ["an unbound key", key("x"), calm, null],
  ] as const)("%s", (_, input, context, expected) => {
    expect(shortcutFor(input, context)).toEqual(expected);
  });
});
