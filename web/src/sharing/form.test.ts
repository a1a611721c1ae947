import { afterEach, describe, expect, it } from "vitest";
import { setLanguage } from "../i18n/translate";
import { expiryLabel, isExpired, maxAccessesOf, shareMailLink, withPassword } from "./form";

afterEach(() => setLanguage("pt"));

describe("maxAccessesOf", () => {
  it.each([
    ["", null],
    ["   ", null],
    ["abc", null],
    ["0", 1],
    ["-4", 1],
    ["1", 1],
    ["25", 25],
    ["1000", 1000],
  ])("%j gives %j", (typed, sent) => {
    expect(maxAccessesOf(typed)).toBe(sent);
  });
});

describe("expiryLabel", () => {
  it("shows hours below a day, then days", () => {
    expect([1, 6, 24, 168, 720].map(expiryLabel)).toEqual(["1 h", "6 h", "1 dia", "7 dias", "30 dias"]);
    setLanguage("en");
    expect([6, 24, 720].map(expiryLabel)).toEqual(["6 h", "1 day", "30 days"]);
  });
});

describe("withPassword", () => {
  it("puts the password on a new line only after existing text", () => {
    expect(withPassword("", "Pw1!")).toBe("Pw1!");
    expect(withPassword("user: ana", "Pw1!")).toBe("user: ana\nPw1!");
  });
});

describe("shareMailLink", () => {
  it("mails the whole link with the label in the subject", () => {
    const link = shareMailLink(["ana@x.pt"], "Wi-Fi", "https://vessora.pt/s/1#key=ab+c/=");
    const [to, query] = link.slice("mailto:".length).split("?");
    const params = new URLSearchParams(query!.replace(/\+/g, "%2B"));
    expect(to).toBe("ana@x.pt");
    expect(params.get("subject")).toBe("Partilha segura: Wi-Fi");
    expect(params.get("body")).toBe("Partilhei consigo, de forma segura, o seguinte conteúdo:\n\nhttps://vessora.pt/s/1#key=ab+c/=\n");
  });
});

describe("isExpired", () => {
  const now = Date.parse("2024-05-08T09:00:00Z");
  it.each([
    ["", false],
    ["2024-05-08T08:59:59Z", true],
    ["2024-05-08T09:00:01Z", false],
    ["2024-05-08T10:30:00+01:00", false],
    ["not a date", false],
  ])("%j", (expiresAt, expired) => {
    expect(isExpired({ expiresAt }, now)).toBe(expired);
  });
});
