// Theme and accent on the document's root element, and the window theme of the host.
import { hostCommands } from "../bridge/commands";
import type { UiKey } from "../i18n/strings";

export type AccentId = "quillon" | "atlantic" | "plum" | "graphite";

export interface AccentTheme {
  id: AccentId;
  label: UiKey;
  light: string;
  dark: string;
}

/** The accents the appearance settings offer, in their order; the colours are the primaries. */
export const accentThemes: readonly AccentTheme[] = [
  { id: "quillon", label: "theme.quillon", light: "#24396a", dark: "#4c74c9" },
  { id: "atlantic", label: "theme.atlantic", light: "#145a8c", dark: "#2a72b3" },
  { id: "plum", label: "theme.plum", light: "#5b3a8c", dark: "#7b5bc0" },
  { id: "graphite", label: "theme.graphite", light: "#374151", dark: "#5a6678" },
];

export interface ThemeTarget {
  setAttribute(name: string, value: string): void;
}

/**
 * Builds `applyTheme`: it rewrites both attributes on every call and tells the
 * host only when the dark flag differs from the one last sent. Nothing has been
 * sent when the page loads, so the first call always sends.
 */
export function createApplyTheme(root: () => ThemeTarget | null, send: (dark: boolean) => Promise<unknown>) {
  let lastSent: boolean | undefined;
  return function applyTheme(dark: boolean, accent: string): void {
    const el = root();
    el?.setAttribute("data-theme", dark ? "dark" : "light");
    el?.setAttribute("data-accent", accent || "quillon");
    if (lastSent === dark) return;
    lastSent = dark;
    send(dark).catch(() => undefined);
  };
}

export const applyTheme = createApplyTheme(
  () => (typeof document === "undefined" ? null : document.documentElement),
  (dark) => hostCommands.setWindowTheme(dark),
);

export type ThemeSetting = "system" | "light" | "dark";

/** The theme toggle's cycle: system, light, dark, system. */
export function nextThemeSetting(theme: string): ThemeSetting {
  if (theme === "light") return "dark";
  if (theme === "dark") return "system";
  return "light";
}

export function themeSettingLabel(theme: string): UiKey {
  if (theme === "light") return "set.themeLight";
  if (theme === "dark") return "set.themeDark";
  return "set.themeSystem";
}

/** The dark flag of a theme setting, given the system's preference. */
export function resolveDark(theme: string, systemDark: boolean): boolean {
  return theme === "dark" || (theme !== "light" && systemDark);
}
