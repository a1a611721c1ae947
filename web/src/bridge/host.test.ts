import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHost, loadBridge } from "./fakeHost.fixture";

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("inApp", () => {
  it("is true exactly when the page holds the host object", async () => {
    expect((await loadBridge()).host.inApp).toBe(false);
    expect((await loadBridge(fakeHost())).host.inApp).toBe(true);
  });
});

describe("invokeCommand", () => {
  it("sends an empty object when no arguments are given", async () => {
    const host = fakeHost();
    const { host: bridge } = await loadBridge(host);
    await bridge.invokeCommand("app_ready");
    expect(host.calls).toEqual([{ cmd: "app_ready", args: {} }]);
  });

  it("passes a host failure on as the host's text", async () => {
    const host = fakeHost();
    host.answer("quit_app", () => {
      throw "Falha do anfitrião";
    });
    const { host: bridge } = await loadBridge(host);
    await expect(bridge.invokeCommand("quit_app")).rejects.toBe("Falha do anfitrião");
  });

  it("fails outside the application with an Error naming the command", async () => {
    const { host: bridge } = await loadBridge();
    await expect(bridge.invokeCommand("data_dir")).rejects.toThrow(
      new Error("Comando data_dir indisponível fora da aplicação"),
    );
  });
});

describe("failureText", () => {
  it.each([
    ["Nome de ficheiro inválido: x", "Nome de ficheiro inválido: x"],
    [new Error("HTTP 404"), "HTTP 404"],
    [{ message: "Forbidden" }, "Forbidden"],
    [42, "42"],
    [undefined, "undefined"],
  ])("%o → %s", async (failure, expected) => {
    const { host: bridge } = await loadBridge();
    expect(bridge.failureText(failure)).toBe(expected);
  });
});

describe("subscribe", () => {
  it("listens through the host and resolves with the unsubscribe function", async () => {
    const host = fakeHost();
    const stop = vi.fn();
    vi.mocked(host.listen).mockResolvedValue(stop);
    const { host: bridge } = await loadBridge(host);
    const handler = vi.fn();
    const unlisten = await bridge.subscribe("tray-action", handler);
    expect(host.listen).toHaveBeenCalledWith("tray-action", handler);
    unlisten();
    expect(stop).toHaveBeenCalled();
  });

  it("does nothing outside the application", async () => {
    const { host: bridge } = await loadBridge();
    const unlisten = await bridge.subscribe("open-event", () => undefined);
    expect(unlisten()).toBeUndefined();
  });
});

describe("sendToWindow", () => {
  it("delivers the event to the labelled window and ignores a failure", async () => {
    const host = fakeHost();
    const { host: bridge } = await loadBridge(host);
    await bridge.sendToWindow("reminder", "reminders:update", { n: 1 });
    expect(host.emitted).toEqual([{ label: "reminder", event: "reminders:update", payload: { n: 1 } }]);
    host.emitTo = () => Promise.reject("janela fechada");
    await expect(bridge.sendToWindow("main", "reminders:ready", null)).resolves.toBeUndefined();
  });
});

describe("ownWindow", () => {
  it("uses the host's window operations inside and answers harmlessly outside", async () => {
    const host = fakeHost();
    const inside = (await loadBridge(host)).host.ownWindow;
    await inside.minimize();
    await inside.toggleMaximize();
    expect(await inside.isMaximized()).toBe(true);
    expect(host.window.minimize).toHaveBeenCalled();
    expect(host.window.toggleMaximize).toHaveBeenCalled();
    vi.unstubAllGlobals();
    const outside = (await loadBridge()).host.ownWindow;
    expect(await outside.isMaximized()).toBe(false);
    await expect(outside.close()).resolves.toBeUndefined();
  });
});
