import { describe, expect, it } from "vitest";
import { skyColor, skyGradient } from "./sky";

describe("skyColor", () => {
  it.each([
    ["a stop gives its own colour in lower case", 4.5, false, "#2d3963"],
    ["the dark table", 4.5, true, "#161f3b"],
    ["half-way between two stops", 6.5, false, "#b79ca9"],
  ])("%s", (_, hour, dark, color) => {
    expect(skyColor(hour, dark)).toBe(color);
  });

  it.each([
    [-1, 23],
    [24, 0],
    [49.5, 1.5],
  ])("hour %d wraps to %d", (hour, same) => {
    expect(skyColor(hour, false)).toBe(skyColor(same, false));
  });
});

describe("skyGradient", () => {
  it("spreads three colours around the hour", () => {
    expect(skyGradient(12, false, 2)).toBe(
      `linear-gradient(90deg, ${skyColor(10, false)} 0%, ${skyColor(12, false)} 50%, ${skyColor(14, false)} 100%)`,
    );
  });
});
