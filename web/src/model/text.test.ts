import { describe, expect, it } from "vitest";
import { bareUrl, csvField, fnvHash, foldText, htmlToText, linkPattern, randomId, tidyText, unwrapRedirects } from "./text";

describe("fnvHash", () => {
  it.each([
    ["", "ztntfp"],
    ["abc", "7aigaz"],
  ])("%j gives %s", (text, hash) => {
    expect(fnvHash(text)).toBe(hash);
  });

  it("hashes UTF-16 code units, not UTF-8 bytes", () => {
    // FNV-1a over the UTF-8 bytes of "ç" (0xC3 0xA7) gives another value.
    let bytes = 2166136261;
    for (const byte of [0xc3, 0xa7]) bytes = Math.imul(bytes ^ byte, 16777619);
    expect(fnvHash("ç")).not.toBe((bytes >>> 0).toString(36));
    let units = 2166136261;
    units = Math.imul(units ^ 0xe7, 16777619);
    expect(fnvHash("ç")).toBe((units >>> 0).toString(36));
  });
});

describe("randomId", () => {
  it("appends two base-36 numbers to the prefix", () => {
    const id = randomId("p");
    expect(id).toMatch(/^p[0-9a-z]{2,14}$/);
    expect(randomId("p")).not.toBe(id);
    expect(randomId()).toMatch(/^[0-9a-z]+$/);
  });
});

describe("csvField", () => {
  it.each([
    ["plain", "plain"],
    ["a;b", '"a;b"'],
    ["a,b", '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["only\rreturn", "only\rreturn"],
    [null, ""],
    [undefined, ""],
    [12.5, "12.5"],
  ])("%j gives %j", (value, field) => {
    expect(csvField(value)).toBe(field);
  });
});

describe("foldText", () => {
  it("drops case and accents", () => {
    expect(foldText("Reunião AÇAÍ")).toBe("reuniao acai");
  });
});

describe("tidyText", () => {
  it.each([
    ["line endings", "a\r\nb", "a\nb"],
    ["a rule of underscores", "a\n______________________________\nb", "a\n────────\nb"],
    ["seven underscores stay", "_______", "_______"],
    ["blanks before a break", "a \t\nb", "a\nb"],
    ["runs of empty lines", "a\n\n\n\nb", "a\n\nb"],
    ["outer white space", "  a  ", "a"],
  ])("%s", (_, text, tidy) => {
    expect(tidyText(text)).toBe(tidy);
  });
});

describe("unwrapRedirects", () => {
  it.each([
    [
      "an Outlook safe link",
      "Entrar: https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1&data=x&reserved=0 agora",
      "Entrar: https://example.com/a?b=1 agora",
    ],
    ["a Google redirect", "<https://www.google.com/url?q=https%3A%2F%2Fexample.com&sa=D>", "<https://example.com>"],
    ["a value that cannot be decoded stays", "https://www.google.com/url?q=%E0%A4%A", "%E0%A4%A"],
    ["the target must be the first parameter", "https://www.google.com/url?sa=D&q=x", "https://www.google.com/url?sa=D&q=x"],
  ])("%s", (_, text, unwrapped) => {
    expect(unwrapRedirects(text)).toBe(unwrapped);
  });
});

describe("htmlToText", () => {
  it.each([
    ["empty", "", ""],
    ["not HTML is only tidied", "a < b\r\n", "a < b"],
    ["breaks and block ends", "<p>Um</p><div>Dois<br>Três</div>", "Um\nDois\nTrês"],
    ["list items", "<ul><li>a</li><li>b</li></ul>", "• a\n• b"],
    ["a link with other text", '<a href="https://x.pt/a">Agenda</a>', "Agenda (https://x.pt/a)"],
    ["a link whose text is its target", '<a href="https://x.pt">https://x.pt</a>', "https://x.pt"],
    ["a mail link", '<a href="mailto:a@b.pt">Ana</a>', "mailto:a@b.pt"],
    ["entities", "<b>Ol&aacute; &amp; adeus&#33; &#x263A;</b>", "Olá & adeus! ☺"],
    ["a rule of underscores", "<p>______________________________</p>", "────────"],
    ["a redirect inside", '<a href="https://www.google.com/url?q=https%3A%2F%2Fx.pt">ver</a>', "ver (https://x.pt)"],
  ])("%s", (_, html, text) => {
    expect(htmlToText(html)).toBe(text);
  });

  it("never runs what it reads", () => {
    expect(htmlToText('<img src=x onerror="globalThis.pwned=1"><p>ok</p>')).toBe("ok");
    expect((globalThis as { pwned?: number }).pwned).toBeUndefined();
  });
});

describe("bareUrl", () => {
  it.each([
    [" https://x.pt/a ", "https://x.pt/a"],
    ["HTTP://X.PT", "HTTP://X.PT"],
    ["see https://x.pt", undefined],
    ["ftp://x.pt", undefined],
    [undefined, undefined],
  ])("%j gives %j", (text, url) => {
    expect(bareUrl(text)).toBe(url);
  });
});

describe("linkPattern", () => {
  it("finds links up to a closing bracket or quote", () => {
    const text = 'Ver (https://x.pt/a) e "mailto:a@b.pt" ou HTTPS://Y.PT/b]';
    expect(text.match(linkPattern)).toEqual(["https://x.pt/a", "mailto:a@b.pt", "HTTPS://Y.PT/b"]);
  });
});
