import { describe, expect, it } from "vitest";
import { palette } from "../model/colors";
import { event, project, settings } from "../model/records.fixture";
import type { Bookmark } from "../store/records";
import {
  bookmarkColor,
  bookmarksHtml,
  canonicalGroup,
  filterBookmarks,
  groupBookmarks,
  groupKey,
  groupNames,
  normaliseBookmarkUrl,
  siteName,
  sortBookmarks,
  suggestBookmarks,
  titleFromUrl,
} from "./bookmarks";

let counter = 0;
function bookmark(over: Partial<Bookmark> = {}): Bookmark {
  counter++;
  return { id: `b${counter}`, projectId: null, title: `T${counter}`, url: `https://site${counter}.pt/`, created: 1_700_000_000_000, ...over };
}

describe("normaliseBookmarkUrl", () => {
  it.each([
    ["  cliente.sharepoint.com:8443/sites/projeto ", "https://cliente.sharepoint.com:8443/sites/projeto"],
    ["jira.acme.io", "https://jira.acme.io"],
    ["HTTPS://Acme.pt/Docs", "HTTPS://Acme.pt/Docs"],
    ["mailto:ana@acme.pt", "mailto:ana@acme.pt"],
    ["MsTeams:/l/chat/0/0?users=ana@acme.pt", "MsTeams:/l/chat/0/0?users=ana@acme.pt"],
    ["tel:+351210000000", "tel:+351210000000"],
  ])("accepts %j as %j", (text, expected) => {
    expect(normaliseBookmarkUrl(text)).toBe(expected);
  });

  it.each([
    ["", "empty"],
    ["   ", "blank"],
    ["intranet", "one word without a dot"],
    ["http://", "http without host"],
    ["javascript:alert(1)", "a script link"],
    ["JavaScript:alert(document.cookie)", "a script link in capitals"],
    ["file:///C:/Users/ana/segredo.txt", "a file link"],
    ["data:text/html,<script>alert(1)</script>", "a data link"],
    ["ftp://ficheiros.acme.pt", "a scheme outside the list"],
    ["acme.pt/uma pasta", "a path with a blank"],
  ])("refuses %j (%s)", (text) => {
    expect(normaliseBookmarkUrl(text)).toBeNull();
  });
});

describe("siteName and titleFromUrl", () => {
  it.each([
    ["https://www.acme.pt/x", "acme.pt"],
    ["mailto:ana@acme.pt", "mailto"],
    ["não é link", "não é link"],
  ])("siteName(%j) is %j", (link, expected) => {
    expect(siteName(link)).toBe(expected);
  });

  it.each([
    ["https://acme.sharepoint.com/sites/x/Plano_de-Projeto.aspx", "Plano de Projeto (acme.sharepoint.com)"],
    ["https://www.acme.pt/docs/Relat%C3%B3rio+final.HTML", "Relatório final (acme.pt)"],
    ["https://acme.pt/d/0123456789abcdef0123456789abcdef", "acme.pt"],
    ["https://acme.pt/d/3f2a4c1e-9b7d-4e21-8c3a-5d6f7e8a9b0c", "acme.pt"],
    ["https://acme.pt/", "acme.pt"],
    [`https://acme.pt/${"a".repeat(60)}`, "acme.pt"],
    ["https://acme.pt/%E0%A4%A", "https://acme.pt/%E0%A4%A"],
    ["sem esquema", "sem esquema"],
  ])("titleFromUrl(%j) is %j", (link, expected) => {
    expect(titleFromUrl(link)).toBe(expected);
  });
});

describe("groups", () => {
  it("treats case, accents and blanks alike and keeps the first written form", () => {
    expect(groupKey("  Documentação   Técnica ")).toBe("documentacao tecnica");
    const list = [bookmark({ group: "Documentação" })];
    expect(canonicalGroup("  documentacao ", list)).toBe("Documentação");
    expect(canonicalGroup("Ambientes  de   teste", list)).toBe("Ambientes de teste");
    expect(canonicalGroup("   ", list)).toBeUndefined();
    expect(canonicalGroup("x".repeat(50), [])).toHaveLength(40);
  });

  it("lists the project's group names first, then by name", () => {
    const list = [
      bookmark({ group: "Zeta", projectId: "p1" }),
      bookmark({ group: "ambientes", projectId: "p2" }),
      bookmark({ group: "Ámbar", projectId: null }),
      bookmark({ group: "AMBIENTES", projectId: "p1" }),
    ];
    expect(groupNames(list, "p1").map((g) => [g.name, g.marked, g.count])).toEqual([
      ["ambientes", true, 2],
      ["Zeta", true, 1],
      ["Ámbar", false, 1],
    ]);
  });

  it("puts loose bookmarks first, then groups by name, each in bookmark order", () => {
    const a = bookmark({ title: "b", group: "Docs" });
    const b = bookmark({ title: "a", group: "docs" });
    const c = bookmark({ title: "solto" });
    const d = bookmark({ title: "z", group: "Ambientes", pinned: true });
    expect(groupBookmarks([a, b, c, d]).map((g) => [g.name, g.bookmarks.map((x) => x.title)])).toEqual([
      [null, ["solto"]],
      ["Ambientes", ["z"]],
      ["Docs", ["a", "b"]],
    ]);
    expect(groupBookmarks([a]).map((g) => g.name)).toEqual(["Docs"]);
  });
});

describe("sortBookmarks and filterBookmarks", () => {
  it("orders pinned, then most opened, then by title", () => {
    const list = [bookmark({ title: "B" }), bookmark({ title: "A" }), bookmark({ title: "C", opens: 3 }), bookmark({ title: "D", pinned: true })];
    expect(sortBookmarks(list).map((b) => b.title)).toEqual(["D", "C", "A", "B"]);
  });

  it("finds every folded word in title, link, note and group, within a group when given", () => {
    const list = [
      bookmark({ title: "Relatórios", url: "https://acme.sharepoint.com", group: "Docs" }),
      bookmark({ title: "Jira", url: "https://acme.atlassian.net", note: "quadro de sprint" }),
    ];
    expect(filterBookmarks(list, "", null)).toBe(list);
    expect(filterBookmarks(list, "RELATORIOS sharepoint", null).map((b) => b.title)).toEqual(["Relatórios"]);
    expect(filterBookmarks(list, "sprint", null).map((b) => b.title)).toEqual(["Jira"]);
    expect(filterBookmarks(list, "", "  DOCS ").map((b) => b.title)).toEqual(["Relatórios"]);
    expect(filterBookmarks(list, "jira", "docs")).toEqual([]);
  });
});

describe("suggestBookmarks", () => {
  const now = new Date(2024, 4, 8, 10).getTime();
  const atlas = project({ id: "atlas", name: "Atlas", keywords: ["atlas"] });
  const config = settings({ projects: [atlas] });
  const on = (day: number, over: Parameters<typeof event>[0]) =>
    event({ title: "Atlas sync", start: new Date(2024, 4, day, 9).getTime(), end: new Date(2024, 4, day, 10).getTime(), ...over });

  it("offers the project's links by count, then by latest start, without meeting or redirect links", () => {
    const events = [
      on(2, { description: "Veja https://acme.sharepoint.com/sites/atlas/Plano.aspx. E https://jira.acme.io/browse/AT-1, ok" }),
      on(6, { description: "https://jira.acme.io/browse/AT-1! e https://jira.acme.io/browse/AT-1 de novo", location: "https://docs.acme.io/x" }),
      on(7, { description: "https://teams.microsoft.com/l/meetup-join/19%3ameeting_abc https://aka.ms/JoinTeamsMeeting https://go.microsoft.com/fwlink/?linkid=1 https://support.google.com/a https://acme.pt/privacy https://acme.pt/unsubscribe?x=1" }),
      on(7, { description: "https://nam.safelinks.protection.outlook.com/?url=https%3A%2F%2Fwiki.acme.io%2Fatlas&data=1" }),
      on(7, { description: "https://ja.guardado.pt/x mailto:ana@acme.pt" }),
      on(7, { title: "Outro", description: "https://fora.do.projeto.pt/" }),
      on(7, { kind: "holiday", description: "https://feriado.pt/" }),
      event({ title: "Atlas antigo", start: new Date(2024, 1, 1, 9).getTime(), end: new Date(2024, 1, 1, 10).getTime(), description: "https://antigo.pt/" }),
      on(7, { meetingUrl: "https://meet.acme.io/atlas", description: "https://meet.acme.io/atlas" }),
    ];
    const saved = [bookmark({ url: "https://ja.guardado.pt/x", projectId: "atlas" })];
    const found = suggestBookmarks(events, config, saved, "atlas", now);
    expect(found.map((s) => [s.url, s.count])).toEqual([
      ["https://jira.acme.io/browse/AT-1", 2],
      ["https://wiki.acme.io/atlas", 1],
      ["https://docs.acme.io/x", 1],
      ["https://acme.sharepoint.com/sites/atlas/Plano.aspx", 1],
    ]);
    expect(found[3]!.title).toBe("Plano (acme.sharepoint.com)");
    expect(suggestBookmarks(events, config, saved, null, now).map((s) => s.url)).toEqual(["https://fora.do.projeto.pt/"]);
  });
});

describe("bookmarkColor", () => {
  it("gives every link of one site the same palette colour", () => {
    expect(bookmarkColor("https://www.acme.pt/a")).toBe(bookmarkColor("https://acme.pt/b"));
    expect(palette).toContain(bookmarkColor("https://acme.pt/"));
  });
});

describe("bookmarksHtml", () => {
  it("writes the Netscape file with folders by project and group, escaping and a deleted project under General", () => {
    const projects = [project({ id: "atlas", name: "Atlas & Co", client: "ACME" })];
    const list = [
      bookmark({ projectId: "atlas", title: "Plano <v2>", url: "https://acme.pt/?a=1&b=2", created: 1_700_000_000_999, group: "Docs", note: 'ver "final"' }),
      bookmark({ projectId: "gone", title: "Antigo", url: "https://old.pt/", created: 1_600_000_000_000 }),
      bookmark({ projectId: "atlas", title: "Jira", url: "https://jira.acme.io/", created: 1_650_000_000_000 }),
    ];
    expect(bookmarksHtml(list, projects, "Geral", 1_715_158_800_000)).toBe(
      [
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
        '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">',
        "<TITLE>Bookmarks</TITLE>",
        "<H1>Bookmarks</H1>",
        "<DL><p>",
        '    <DT><H3 ADD_DATE="1715158800">orvalis</H3>',
        "    <DL><p>",
        '        <DT><H3 ADD_DATE="1715158800">ACME - Atlas &amp; Co</H3>',
        "        <DL><p>",
        '            <DT><A HREF="https://jira.acme.io/" ADD_DATE="1650000000">Jira</A>',
        '            <DT><H3 ADD_DATE="1715158800">Docs</H3>',
        "            <DL><p>",
        '                <DT><A HREF="https://acme.pt/?a=1&amp;b=2" ADD_DATE="1700000000">Plano &lt;v2&gt;</A>',
        "                <DD>ver &quot;final&quot;",
        "            </DL><p>",
        "        </DL><p>",
        '        <DT><H3 ADD_DATE="1715158800">Geral</H3>',
        "        <DL><p>",
        '            <DT><A HREF="https://old.pt/" ADD_DATE="1600000000">Antigo</A>',
        "        </DL><p>",
        "    </DL><p>",
        "</DL><p>",
      ].join("\n"),
    );
  });
});
