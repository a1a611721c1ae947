import { afterEach, describe, expect, it } from "vitest";
import type { UiKey } from "./strings";
import {
  currentLanguage,
  currentLocale,
  documentLanguage,
  setHour12,
  setLanguage,
  translate,
} from "./translate";

afterEach(() => {
  setLanguage("pt");
  setHour12(false);
});

describe("translate", () => {
  it.each([
    ["pt", "view.more", { n: 3 }, "+3 mais"],
    ["en", "view.more", { n: 3 }, "+3 more"],
    ["pt", "g.syncError", { n: "Google", e: "HTTP 401" }, "Google: HTTP 401"],
    ["en", "g.save", undefined, "Save"],
    ["fr", "g.save", undefined, "Save"],
    ["pt", "nav.nothing", undefined, "nav.nothing"],
    ["en", "nav.nothing", { n: 1 }, "nav.nothing"],
    ["pt", "toString", undefined, "toString"],
  ] as const)("in %s, %s with %o gives %s", (language, key, params, expected) => {
    setLanguage(language);
    expect(translate(key as UiKey, params)).toBe(expected);
  });

  it.each([
    ["fills every occurrence of a placeholder", "ev.confirmDelete", { n: "A {n}" }, 'Eliminar "A {n}" do calendário de origem?'],
    ["keeps placeholders without a parameter", "tray.next", { time: "09:00" }, "Próxima: 09:00 {title}"],
    ["ignores parameters without a placeholder", "rem.inMin", { n: 5, x: "y" }, "em 5 min"],
    ["writes numbers in plain decimal form", "rem.inMin", { n: 1.5 }, "em 1.5 min"],
  ] as const)("%s", (_, key, params, expected) => {
    expect(translate(key, params)).toBe(expected);
  });

  it("replaces a parameter used twice at both places", () => {
    // No table text repeats a placeholder; an absent key's own text stands in for one.
    expect(translate("nav.x{n}y{n}" as UiKey, { n: 2 })).toBe("nav.x2y2");
  });
});

describe("setLanguage", () => {
  it.each([
    ["pt", "pt", "pt-PT", "pt-PT"],
    ["en", "en", "en-GB", "en"],
    ["de", "en", "en-GB", "en"],
    ["", "en", "en-GB", "en"],
    ["PT", "en", "en-GB", "en"],
  ])("%j selects %s (locale %s, document %s)", (value, language, locale, lang) => {
    setLanguage(value);
    expect(currentLanguage()).toBe(language);
    expect(currentLocale()).toBe(locale);
    expect(documentLanguage()).toBe(lang);
  });
});
