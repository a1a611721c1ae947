import { describe, expect, it, vi } from "vitest";
import { createOverlayStack } from "./overlayStack";

function key(name: string): Event {
  return Object.assign(new Event("keydown", { cancelable: true }), { key: name });
}

describe("createOverlayStack", () => {
  it("closes only the topmost overlay on Escape, then the one below", () => {
    const win = new EventTarget();
    const stack = createOverlayStack(win);
    const dialog = vi.fn();
    const menu = vi.fn();
    const popDialog = stack.push(dialog);
    const popMenu = stack.push(menu);

    win.dispatchEvent(key("Escape"));
    expect(menu).toHaveBeenCalledTimes(1);
    expect(dialog).not.toHaveBeenCalled();

    popMenu();
    win.dispatchEvent(key("Escape"));
    expect(dialog).toHaveBeenCalledTimes(1);
    expect(menu).toHaveBeenCalledTimes(1);
    popDialog();
  });

  it("claims Escape only while an overlay is open, and no other key", () => {
    const win = new EventTarget();
    const stack = createOverlayStack(win);
    const close = vi.fn();
    const pop = stack.push(close);

    const enter = key("Enter");
    win.dispatchEvent(enter);
    expect(enter.defaultPrevented).toBe(false);
    const escape = key("Escape");
    win.dispatchEvent(escape);
    expect(escape.defaultPrevented).toBe(true);

    pop();
    const after = key("Escape");
    win.dispatchEvent(after);
    expect(after.defaultPrevented).toBe(false);
    expect(close).toHaveBeenCalledTimes(1);
  });

  it("takes an overlay off wherever it stands, once", () => {
    const stack = createOverlayStack(new EventTarget());
    const a = stack.push(() => undefined);
    stack.push(() => undefined);
    a();
    a();
    expect(stack.size()).toBe(1);
  });
});
