import { describe, expect, it } from "vitest";
import { defaultSettings } from "../store/settings";
import { sameColor } from "./colorMatch";
import { createApplyTheme, nextThemeSetting, resolveDark } from "./theme";

function harness() {
  const attributes: Record<string, string> = {};
  const sent: boolean[] = [];
  const apply = createApplyTheme(
    () => ({ setAttribute: (name, value) => void (attributes[name] = value) }),
    async (dark) => void sent.push(dark),
  );
  return { apply, attributes, sent };
}

describe("applyTheme", () => {
  it("sends the first flag even when light, then only changes of the flag", () => {
    const { apply, attributes, sent } = harness();
    apply(false, "quillon");
    expect(sent).toEqual([false]);
    apply(false, "plum");
    expect(sent).toEqual([false]);
    expect(attributes).toEqual({ "data-theme": "light", "data-accent": "plum" });
    apply(true, "plum");
    apply(true, "plum");
    expect(sent).toEqual([false, true]);
    expect(attributes["data-theme"]).toBe("dark");
  });

  it("sends true with the defaults, then false, for a light user on a dark system", () => {
    const { apply, sent } = harness();
    const systemDark = true;
    // Before the load the store holds the default settings.
    apply(resolveDark(defaultSettings.theme, systemDark), defaultSettings.accent);
    const stored = { ...defaultSettings, theme: "light" };
    apply(resolveDark(stored.theme, systemDark), stored.accent);
    expect(sent).toEqual([true, false]);
  });

  it("follows the system only on the system setting", () => {
    const { apply, sent } = harness();
    apply(resolveDark("light", false), "quillon");
    apply(resolveDark("system", false), "quillon");
    expect(sent).toEqual([false]);
    apply(resolveDark("system", true), "quillon");
    apply(resolveDark("system", true), "atlantic");
    expect(sent).toEqual([false, true]);
  });

  it("ignores a failing host and still sets the attributes", () => {
    const attributes: Record<string, string> = {};
    const apply = createApplyTheme(
      () => ({ setAttribute: (name, value) => void (attributes[name] = value) }),
      () => Promise.reject("refused"),
    );
    expect(() => apply(true, "")).not.toThrow();
    expect(attributes).toEqual({ "data-theme": "dark", "data-accent": "quillon" });
  });
});

describe("nextThemeSetting", () => {
  it.each([
    ["system", "light"],
    ["light", "dark"],
    ["dark", "system"],
    ["anything", "light"],
  ])("goes from %s to %s", (from, to) => {
    expect(nextThemeSetting(from)).toBe(to);
  });
});

describe("sameColor", () => {
  it("compares without regard to case", () => {
    expect(sameColor("#4f6bed", "#4F6BED")).toBe(true);
    expect(sameColor("#4f6bed", "#4F6BEE")).toBe(false);
    expect(sameColor("#4f6bed", undefined)).toBe(false);
  });
});
