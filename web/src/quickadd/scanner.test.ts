import { describe, expect, it } from "vitest";
import { foldForMatching, QuickAddScanner } from "./scanner";

/** A small seeded generator, so a failing string can be found again. */
function mulberry32(seed: number): () => number {
  let a = seed;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pools: readonly (readonly [number, number])[] = [
  [0x20, 0x7e], // ASCII
  [0xc0, 0x24f], // Latin with accents
  [0x300, 0x36f], // combining marks
  [0x370, 0x52f], // Greek, Cyrillic
  [0x1e00, 0x1eff], // Latin extended additional
  [0xfb00, 0xfb06], // ligatures that lower-case or decompose to several letters
  [0x1f300, 0x1faff], // emoji, outside the basic plane
  [0x10400, 0x1044f], // Deseret: astral letters with case
  [0xd800, 0xdfff], // lone surrogates
];

function randomText(next: () => number): string {
  let text = "";
  const length = Math.floor(next() * 24);
  for (let i = 0; i < length; i++) {
    const [from, to] = pools[Math.floor(next() * pools.length)]!;
    text += String.fromCodePoint(from + Math.floor(next() * (to - from + 1)));
  }
  return text;
}

describe("foldForMatching", () => {
  it.each([
    ["Terça", "terca"],
    ["AMANHÃ às", "amanha as"],
    ["Ação ÇÉ", "acao ce"],
    ["İ", "i"],
    ["ﬃ", "ﬃ"],
    ["한", "?"],
    ["e\u0301", "e?"],
    ["🎉x", "🎉x"],
    ["𐐀", "𐐨"],
  ])("folds %s to %s", (text, folded) => {
    expect(foldForMatching(text)).toBe(folded);
  });

  it("keeps the length of any text", () => {
    const next = mulberry32(20261216);
    for (let round = 0; round < 2000; round++) {
      const text = randomText(next);
      const folded = foldForMatching(text);
      expect(folded.length, JSON.stringify(text)).toBe(text.length);
    }
  });
});

describe("QuickAddScanner.take", () => {
  it("blanks the first approved match in both copies and returns it", () => {
    const scan = new QuickAddScanner("Às 9 e ÀS 10");
    const match = scan.take(/as \d+/, (m) => m[0] !== "as 9");
    expect(match?.[0]).toBe("as 10");
    expect(match?.index).toBe(7);
    expect(scan.line).toBe("Às 9 e      ");
    expect(scan.foldedLine).toBe("as 9 e      ");
  });

  it("changes nothing when no match is approved", () => {
    const scan = new QuickAddScanner("Às 9");
    expect(scan.take(/as \d+/, () => false)).toBeNull();
    expect(scan.take(/xyz/)).toBeNull();
    expect(scan.line).toBe("Às 9");
  });

  it("keeps the line's positions after characters outside the basic plane", () => {
    const scan = new QuickAddScanner("🎉 Amanhã!");
    scan.take(/amanha/);
    expect(scan.line).toBe("🎉       !");
  });
});
