import { describe, expect, it, vi } from "vitest";
import { project, settings } from "../model/records.fixture";
import { createClientStore, initialClientState } from "../store/clientStore";
import type { Bookmark, Toast } from "../store/records";
import { bindBookmarkActions, openAllGap } from "./actions";

function setup(bookmarks: Bookmark[] = []) {
  const store = createClientStore({
    ...initialClientState(0),
    settings: settings({ projects: [project({ id: "atlas" }), project({ id: "orion" })] }),
    bookmarks,
  });
  const toasts: Omit<Toast, "id">[] = [];
  const opened: string[] = [];
  const waits: number[] = [];
  const exported: { name: string; content: string }[] = [];
  const actions = bindBookmarkActions(store, {
    pushToast: (text, kind = "info", action) => {
      toasts.push({ text, kind, action });
      return toasts.length;
    },
    openLink: async (url) => {
      if (url.startsWith("mailto:")) throw new Error("Tipo de link não permitido");
      opened.push(url);
    },
    exportFile: async (name, content) => {
      exported.push({ name, content });
      return `/home/ana/Transferências/${name}`;
    },
    revealPath: async () => undefined,
    wait: async (ms) => void waits.push(ms),
    now: () => new Date(2024, 4, 8, 10).getTime(),
  });
  const undo = () => toasts.at(-1)!.action!.run();
  return { store, actions, toasts, opened, waits, exported, undo, list: () => store.getState().bookmarks };
}

const bm = (id: string, over: Partial<Bookmark> = {}): Bookmark => ({ id, projectId: "atlas", title: id, url: `https://${id}.pt/`, created: 1, ...over });

describe("addBookmark", () => {
  it("stores the normalised link with a title from it, the canonical group and a trimmed note", () => {
    const { actions, list } = setup([bm("a", { group: "Documentação" })]);
    const added = actions.addBookmark("  ", "acme.sharepoint.com/sites/x/Plano_de-Projeto.aspx", "atlas", "  ", " documentacao ");
    expect(added).toMatchObject({ title: "Plano de Projeto (acme.sharepoint.com)", url: "https://acme.sharepoint.com/sites/x/Plano_de-Projeto.aspx", group: "Documentação" });
    expect(added).not.toHaveProperty("note");
    expect(added!.id).toMatch(/^b/);
    expect(list()).toHaveLength(2);
  });

  it("refuses an invalid link and the same link twice in one project, but not in another", () => {
    const { actions, toasts, list } = setup([bm("a")]);
    expect(actions.addBookmark("x", "javascript:alert(1)", "atlas")).toBeNull();
    expect(toasts.at(-1)).toMatchObject({ kind: "error", text: expect.stringContaining("Endereço inválido") });
    expect(actions.addBookmark("x", "https://a.pt/", "atlas")).toBeNull();
    expect(toasts.at(-1)!.text).toBe("Esse link já está neste projeto");
    expect(actions.addBookmark("x", "https://a.pt/", "orion")).not.toBeNull();
    expect(list().map((b) => b.projectId)).toEqual(["atlas", "orion"]);
  });
});

describe("updateBookmark", () => {
  it("keeps the bookmark when the new link is invalid and drops an emptied note or group", () => {
    const { actions, list } = setup([bm("a", { note: "n", group: "G" }), bm("b", { group: "Docs" })]);
    expect(actions.updateBookmark("a", { url: "file:///etc/passwd" })).toBe(false);
    expect(list()[0]!.url).toBe("https://a.pt/");
    actions.updateBookmark("a", { note: undefined, group: " DOCS " });
    expect(list()[0]).not.toHaveProperty("note");
    expect(list()[0]!.group).toBe("Docs");
    actions.updateBookmark("a", { group: "" });
    expect(list()[0]).not.toHaveProperty("group");
  });
});

describe("removeBookmark", () => {
  it("undoes at the former position, at the end when the list got shorter, and not over a re-created id", () => {
    const first = setup([bm("a"), bm("b"), bm("c")]);
    first.actions.removeBookmark("b");
    expect(first.toasts.at(-1)!.text).toBe("Marcador eliminado: b");
    first.undo();
    expect(first.list().map((b) => b.id)).toEqual(["a", "b", "c"]);

    const shorter = setup([bm("a"), bm("b"), bm("c")]);
    shorter.actions.removeBookmark("c");
    const undoC = shorter.toasts.at(-1)!.action!.run;
    shorter.actions.removeBookmark("a");
    undoC();
    expect(shorter.list().map((b) => b.id)).toEqual(["b", "c"]);

    const again = setup([bm("a")]);
    again.actions.removeBookmark("a");
    again.store.setState({ bookmarks: [bm("a", { title: "novo" })] });
    again.undo();
    expect(again.list()).toEqual([bm("a", { title: "novo" })]);
  });
});

describe("renameGroup", () => {
  it("renames only the project's group, and undo keeps edits and additions made meanwhile", () => {
    const { actions, toasts, list, undo } = setup([bm("a", { group: "Docs" }), bm("b", { group: "docs" }), bm("c", { projectId: "orion", group: "Docs" })]);
    actions.renameGroup("atlas", "DOCS", "  Documentos ");
    expect(list().map((b) => b.group)).toEqual(["Documentos", "Documentos", "Docs"]);
    expect(toasts.at(-1)!.text).toBe('Grupo "Docs" passou a "Documentos"');
    actions.updateBookmark("a", { title: "editado" });
    actions.addBookmark("novo", "https://novo.pt/", "atlas", "", "Documentos");
    undo();
    expect(list().map((b) => [b.title, b.group])).toEqual([
      ["editado", "Docs"],
      ["b", "docs"],
      ["c", "Docs"],
      ["novo", "Documentos"],
    ]);
  });

  it("takes the written form of another project's group, and ungrouping dissolves with its notice", () => {
    const { actions, toasts, list, undo } = setup([bm("a", { group: "Docs" }), bm("c", { projectId: "orion", group: "Ambientes" })]);
    actions.renameGroup("atlas", "docs", "AMBIENTES");
    expect(list()[0]!.group).toBe("Ambientes");
    actions.ungroupBookmarks("atlas", "Ambientes");
    expect(list()[0]).not.toHaveProperty("group");
    expect(toasts.at(-1)!.text).toBe('Grupo "Ambientes" desfeito; os links ficaram no projeto');
    undo();
    expect(list()[0]!.group).toBe("Ambientes");
  });

  it("counts a bookmark of a deleted project in the General section", () => {
    const { actions, list } = setup([bm("a", { projectId: "gone", group: "Docs" }), bm("b", { projectId: null, group: "Docs" })]);
    actions.renameGroup(null, "Docs", "Geral");
    expect(list().map((b) => b.group)).toEqual(["Geral", "Geral"]);
  });
});

describe("openBookmark and openBookmarks", () => {
  it("counts every opening, waits between links and shows a refusal as an error", async () => {
    const { actions, list, opened, waits, toasts } = setup([bm("a"), bm("m", { url: "mailto:ana@acme.pt" }), bm("b", { opens: 2 })]);
    await actions.openBookmarks(list());
    expect(opened).toEqual(["https://a.pt/", "https://b.pt/"]);
    expect(waits).toEqual([openAllGap, openAllGap, openAllGap]);
    expect(list().map((b) => b.opens)).toEqual([1, 1, 3]);
    expect(list()[0]!.lastOpened).toBe(new Date(2024, 4, 8, 10).getTime());
    expect(toasts).toEqual([{ text: "Tipo de link não permitido", kind: "error", action: undefined }]);
  });
});

describe("exportBookmarks", () => {
  it("writes the dated file and offers to open its folder; a failure is an error notice", async () => {
    const run = setup([bm("a")]);
    await run.actions.exportBookmarks();
    expect(run.exported[0]!.name).toBe("orvalis-marcadores-2024-05-08.html");
    expect(run.exported[0]!.content).toContain('<DT><A HREF="https://a.pt/" ADD_DATE="0">a</A>');
    expect(run.toasts.at(-1)).toMatchObject({ text: expect.stringContaining("Marcadores exportados para /home/ana/Transferências/"), action: { label: "Abrir pasta" } });

    const failing = setup([]);
    const spy = vi.fn(async () => {
      throw new Error("disco cheio");
    });
    const actions = bindBookmarkActions(failing.store, {
      pushToast: (text, kind) => failing.toasts.push({ text, kind: kind ?? "info" }),
      openLink: async () => undefined,
      exportFile: spy,
      revealPath: async () => undefined,
      wait: async () => undefined,
      now: Date.now,
    });
    await actions.exportBookmarks();
    expect(failing.toasts).toEqual([{ text: "disco cheio", kind: "error" }]);
  });
});
