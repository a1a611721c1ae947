import { describe, expect, it } from "vitest";
import { linkify, linkLabel } from "./linkify";

describe("linkify", () => {
  it.each([
    ["see https://a.pt/x now", [{ text: "see " }, { href: "https://a.pt/x", label: "https://a.pt/x" }, { text: " now" }]],
    ["http://a.pt", [{ href: "http://a.pt", label: "http://a.pt" }]],
    ["mailto:ana@a.pt", [{ href: "mailto:ana@a.pt", label: "mailto:ana@a.pt" }]],
    ["HTTPS://A.PT/", [{ href: "HTTPS://A.PT/", label: "HTTPS://A.PT/" }]],
    ["<https://a.pt/b>", [{ text: "<" }, { href: "https://a.pt/b", label: "https://a.pt/b" }, { text: ">" }]],
    ['"https://a.pt"', [{ text: '"' }, { href: "https://a.pt", label: "https://a.pt" }, { text: '"' }]],
    ["'https://a.pt'", [{ text: "'" }, { href: "https://a.pt", label: "https://a.pt" }, { text: "'" }]],
    ["(https://a.pt)", [{ text: "(" }, { href: "https://a.pt", label: "https://a.pt" }, { text: ")" }]],
    ["[https://a.pt]", [{ text: "[" }, { href: "https://a.pt", label: "https://a.pt" }, { text: "]" }]],
    ["https://a.pt\nhttps://b.pt", [{ href: "https://a.pt", label: "https://a.pt" }, { text: "\n" }, { href: "https://b.pt", label: "https://b.pt" }]],
  ])("%j", (text, pieces) => {
    expect(linkify(text)).toEqual(pieces);
  });

  it.each(["javascript:alert(1)", "ftp://a.pt", "www.a.pt", "https://", "data:text/html,x", "tel:123"])(
    "leaves %s as text",
    (text) => {
      expect(linkify(text)).toEqual([{ text }]);
    },
  );

  it("cuts a link of more than 70 characters to 67 and an ellipsis, keeping the whole address", () => {
    const href = `https://exemplo.pt/${"a".repeat(80 - 19)}`;
    expect(href).toHaveLength(80);
    const [piece] = linkify(href);
    expect(piece).toEqual({ href, label: `${href.slice(0, 67)}…` });
  });

  it.each([
    [70, false],
    [71, true],
  ])("a %i-character link is cut: %s", (length, cut) => {
    const href = `https://${"b".repeat(length - 8)}`;
    expect(linkLabel(href) !== href).toBe(cut);
  });
});
