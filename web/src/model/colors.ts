// The palette and small colour arithmetic on "#rrggbb" texts.
import type { Source } from "./records";

export const palette = [
  "#4F6BED",
  "#0F8B8D",
  "#2E9E5B",
  "#C88A12",
  "#D9534F",
  "#B4589E",
  "#7B61D1",
  "#3A93C9",
  "#8C6D4F",
  "#5B7083",
  "#E07A2E",
  "#4C9F38",
] as const;

/** Colour of an event whose calendar is unknown. */
export const fallbackColor = "#5B7083";

/** The palette entry at the index modulo 12; negative indexes wrap too. */
export function paletteColor(index: number): string {
  const n = palette.length;
  return palette[((Math.trunc(index) % n) + n) % n];
}

/** The first palette colour no source uses; all taken: by the number of sources. */
export function nextSourceColor(sources: readonly Source[]): string {
  const used = new Set(sources.map((source) => source.color.toUpperCase()));
  return palette.find((color) => !used.has(color)) ?? paletteColor(sources.length);
}

export function isHexColor(text: string): boolean {
  return /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i.test(text);
}

/** Red, green, blue of "#abc" or "#aabbcc" (the "#" optional). */
export function parseHexColor(text: string): [number, number, number] | undefined {
  const match = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(text.trim());
  if (!match) return undefined;
  let hex = match[1];
  if (hex.length === 3) hex = [...hex].map((digit) => digit + digit).join("");
  return [0, 2, 4].map((at) => Number.parseInt(hex.slice(at, at + 2), 16)) as [number, number, number];
}

export function toHexColor(red: number, green: number, blue: number): string {
  const channel = (value: number) =>
    Math.round(Math.min(255, Math.max(0, value)))
      .toString(16)
      .padStart(2, "0");
  return `#${channel(red)}${channel(green)}${channel(blue)}`;
}

/** Each channel a + (b − a) × t; an unreadable colour counts as black. */
export function mixColors(a: string, b: string, t: number): string {
  const ca = parseHexColor(a) ?? [0, 0, 0];
  const cb = parseHexColor(b) ?? [0, 0, 0];
  return toHexColor(ca[0] + (cb[0] - ca[0]) * t, ca[1] + (cb[1] - ca[1]) * t, ca[2] + (cb[2] - ca[2]) * t);
}

/** WCAG 2 relative luminance. */
export function relativeLuminance(color: string): number {
  const [r, g, b] = (parseHexColor(color) ?? [0, 0, 0]).map((value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** Ink that reads on the background. */
export function contrastText(background: string): string {
  return relativeLuminance(background) > 0.36 ? "#17202B" : "#F4F7FB";
}
