import { uiStrings, type UiKey } from "./strings";

export type Language = "pt" | "en";
export type Locale = "pt-PT" | "en-GB";
export type TranslateParams = Readonly<Record<string, string | number>>;

let language: Language = "pt";
let hour12 = false;

/** Anything but "pt" selects English. */
export function setLanguage(value: string): void {
  language = value === "pt" ? "pt" : "en";
}

export function currentLanguage(): Language {
  return language;
}

export function currentLocale(): Locale {
  return language === "pt" ? "pt-PT" : "en-GB";
}

/** Value for the document's `lang` attribute. */
export function documentLanguage(): "pt-PT" | "en" {
  return language === "pt" ? "pt-PT" : "en";
}

export function setHour12(flag: boolean): void {
  hour12 = flag;
}

export function isHour12(): boolean {
  return hour12;
}

const lookup: Readonly<Record<string, readonly [string, string]>> = uiStrings;

/**
 * The key's text in the current language with its placeholders filled.
 * A key missing from the table shows itself; nothing is logged.
 */
export function translate(key: UiKey, params?: TranslateParams): string {
  const pair = Object.hasOwn(lookup, key) ? lookup[key] : undefined;
  let text = pair ? pair[language === "pt" ? 0 : 1] : key;
  if (params) {
    for (const [name, value] of Object.entries(params)) {
      text = text.replaceAll(`{${name}}`, String(value));
    }
  }
  return text;
}
