import { describe, expect, it } from "vitest";
import {
  contrastText,
  isHexColor,
  mixColors,
  nextSourceColor,
  palette,
  paletteColor,
  parseHexColor,
  relativeLuminance,
  toHexColor,
} from "./colors";
import { source } from "./records.fixture";

describe("paletteColor", () => {
  it.each([
    [0, "#4F6BED"],
    [12, "#4F6BED"],
    [-1, "#4C9F38"],
    [-13, "#4C9F38"],
  ])("index %d gives %s", (index, color) => {
    expect(paletteColor(index)).toBe(color);
  });
});

describe("nextSourceColor", () => {
  it("takes the first unused colour", () => {
    const sources = palette.slice(0, 3).map((color, i) => source({ id: `s${i}`, color }));
    expect(nextSourceColor(sources)).toBe("#C88A12");
  });

  it("with all twelve taken, counts the sources", () => {
    const sources = [...palette, "#000000"].map((color, i) => source({ id: `s${i}`, color }));
    expect(nextSourceColor(sources)).toBe(paletteColor(13));
  });
});

describe("parseHexColor", () => {
  it.each([
    ["#4F6BED", [79, 107, 237]],
    ["4f6bed", [79, 107, 237]],
    ["#abc", [170, 187, 204]],
    ["#abcd", undefined],
    ["red", undefined],
  ])("%s", (text, rgb) => {
    expect(parseHexColor(text)).toEqual(rgb);
  });
});

describe("toHexColor", () => {
  it("limits, rounds and writes lower case", () => {
    expect(toHexColor(300, -4, 170.6)).toBe("#ff00ab");
  });
});

describe("mixColors", () => {
  it("moves each channel by the fraction", () => {
    expect(mixColors("#000000", "#FFFFFF", 0.5)).toBe("#808080");
    expect(mixColors("#102030", "#203040", 0)).toBe("#102030");
  });
});

describe("isHexColor", () => {
  it.each([
    ["#abc", true],
    ["#ABCDEF", true],
    ["abcdef", false],
    ["#abcd", false],
  ])("%s is %s", (text, valid) => {
    expect(isHexColor(text)).toBe(valid);
  });
});

describe("relativeLuminance and contrastText", () => {
  it("uses the WCAG 2 luminance", () => {
    expect(relativeLuminance("#FFFFFF")).toBeCloseTo(1);
    expect(relativeLuminance("#000000")).toBe(0);
    expect(relativeLuminance("#808080")).toBeCloseTo(0.2159, 4);
  });

  it.each([
    ["#FFFFFF", "#17202B"],
    ["#000000", "#F4F7FB"],
    ["#4F6BED", "#F4F7FB"],
  ])("ink on %s is %s", (background, ink) => {
    expect(contrastText(background)).toBe(ink);
  });
});
