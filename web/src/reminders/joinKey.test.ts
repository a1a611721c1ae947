import { describe, expect, it, vi } from "vitest";
import { joinBinding } from "./joinKey";

const key = (over: Partial<KeyboardEvent>) => ({ key: "j", ctrlKey: false, altKey: false, metaKey: false, shiftKey: false, ...over }) as KeyboardEvent;

describe("joinBinding", () => {
  it.each([
    { what: "Ctrl+J", event: key({ ctrlKey: true }), matches: true },
    { what: "Ctrl+J with caps lock", event: key({ ctrlKey: true, key: "J" }), matches: true },
    { what: "Ctrl+Alt+J, the host's shortcut", event: key({ ctrlKey: true, altKey: true }), matches: false },
    { what: "Ctrl+Shift+J", event: key({ ctrlKey: true, shiftKey: true, key: "J" }), matches: false },
    { what: "J alone", event: key({}), matches: false },
    { what: "Ctrl+K", event: key({ ctrlKey: true, key: "k" }), matches: false },
  ])("$what", ({ event, matches }) => {
    expect(joinBinding(async () => undefined).matches(event)).toBe(matches);
  });

  it("runs the join and ignores its failure", async () => {
    const join = vi.fn(() => Promise.reject(new Error("x")));
    joinBinding(join).run(key({ ctrlKey: true }));
    await Promise.resolve();
    expect(join).toHaveBeenCalledTimes(1);
  });
});
