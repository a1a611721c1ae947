import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHost, loadBridge } from "./fakeHost.fixture";

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("openLink", () => {
  it.each([[""], [null], [undefined]])("does nothing for %j", async (url) => {
    const host = fakeHost();
    const { links } = await loadBridge(host);
    await links.openLink(url);
    expect(host.calls).toEqual([]);
  });

  it("inside asks the host and passes its refusal on", async () => {
    const host = fakeHost();
    host.answer("open_link", (args) => {
      if (String(args?.url).startsWith("javascript:")) throw "Tipo de link não permitido";
      return null;
    });
    const { links } = await loadBridge(host);
    await links.openLink("https://meet.google.com/abc");
    expect(host.calls).toEqual([{ cmd: "open_link", args: { url: "https://meet.google.com/abc" } }]);
    await expect(links.openLink("javascript:alert(1)")).rejects.toBe("Tipo de link não permitido");
  });

  it.each([
    ["https://example.pt/a", true],
    ["  HTTP://example.pt ", true],
    ["mailto:a@b.pt", true],
    ["msteams:/l/meetup-join/x", true],
    ["javascript:alert(1)", false],
    ["data:text/html,<b>x</b>", false],
    ["file:///etc/passwd", false],
    ["app:outlook", false],
    ["example.pt", false],
  ])("outside opens %j in a new tab only when allowed (%s)", async (url, allowed) => {
    const open = vi.fn();
    const { links } = await loadBridge(undefined, { open });
    const result = links.openLink(url);
    if (allowed) {
      await result;
      expect(open).toHaveBeenCalledWith(url.trim(), "_blank", "noopener,noreferrer");
    } else {
      await expect(result).rejects.toThrow("Tipo de link não permitido");
      expect(open).not.toHaveBeenCalled();
    }
  });
});

describe("copyText", () => {
  it("writes through the clipboard interface", async () => {
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal("navigator", { clipboard: { writeText } });
    const { links } = await loadBridge();
    await links.copyText("olá");
    expect(writeText).toHaveBeenCalledWith("olá");
  });

  it("falls back to a hidden text area and the copy command when the clipboard refuses", async () => {
    vi.stubGlobal("navigator", { clipboard: { writeText: vi.fn(async () => Promise.reject(new Error("denied"))) } });
    const area = { value: "", style: {} as Record<string, string>, setAttribute: vi.fn(), select: vi.fn(), remove: vi.fn() };
    const execCommand = vi.fn(() => false);
    const appendChild = vi.fn();
    vi.stubGlobal("document", { body: { appendChild }, createElement: () => area, execCommand });
    const { links } = await loadBridge();
    await expect(links.copyText("segredo")).resolves.toBeUndefined();
    expect(area.value).toBe("segredo");
    expect(area.style).toMatchObject({ position: "fixed", opacity: "0" });
    expect(appendChild).toHaveBeenCalledWith(area);
    expect(area.select).toHaveBeenCalled();
    expect(execCommand).toHaveBeenCalledWith("copy");
    expect(area.remove).toHaveBeenCalled();
  });

  it("completes when neither the clipboard nor the copy command works", async () => {
    vi.stubGlobal("navigator", {});
    const area = { value: "", style: {}, setAttribute: vi.fn(), select: vi.fn(), remove: vi.fn() };
    vi.stubGlobal("document", {
      body: { appendChild: vi.fn() },
      createElement: () => area,
      execCommand: () => {
        throw new Error("unsupported");
      },
    });
    const { links } = await loadBridge();
    await expect(links.copyText("x")).resolves.toBeUndefined();
    expect(area.remove).toHaveBeenCalled();
  });
});
