import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHost, loadBridge, memoryStorage } from "./fakeHost.fixture";

afterEach(() => {
  vi.unstubAllGlobals();
});

const toast = { title: "T", body: "B" };
const tray = { tooltip: "t", joinLabel: "j", joinUrl: null, openLabel: "o", muteLabel: "m", quitLabel: "q" };

describe("hostCommands", () => {
  // wrapper, its arguments, the command and the argument object the host receives
  const table = [
    ["storeRead", ["settings.json"], "store_read", { name: "settings.json" }],
    ["storeWrite", ["notes.json", "{}"], "store_write", { name: "notes.json", content: "{}" }],
    ["dataDir", [], "data_dir", {}],
    ["oauthConnect", ["google", "id", "secret", undefined], "oauth_connect", { provider: "google", clientId: "id", clientSecret: "secret" }],
    ["oauthConnect", ["microsoft", "id", undefined, "common"], "oauth_connect", { provider: "microsoft", clientId: "id", tenant: "common" }],
    ["oauthCancel", [], "oauth_cancel", {}],
    ["accountRemove", ["google:a@b.pt"], "account_remove", { id: "google:a@b.pt" }],
    ["accountList", [], "account_list", {}],
    ["outlookSync", ["2024-01-01", "2024-03-01", true], "outlook_sync", { start: "2024-01-01", end: "2024-03-01", autostart: true }],
    ["outlookAction", ["accept", "E1", undefined, "2024-01-01T10:00:00", false], "outlook_action", { action: "accept", entryId: "E1", start: "2024-01-01T10:00:00", autostart: false }],
    ["outlookAction", ["open", "E1", "S1", undefined, true], "outlook_action", { action: "open", entryId: "E1", storeId: "S1", autostart: true }],
    ["setGlobalHotkeys", [true], "set_global_hotkeys", { enabled: true }],
    ["vessoraShare", [{ share_type: "text" }], "vessora_share", { body: { share_type: "text" } }],
    ["vessoraSetKey", ["k"], "vessora_set_key", { key: "k" }],
    ["vessoraSetKey", [null], "vessora_set_key", { key: null }],
    ["vessoraHasKey", [], "vessora_has_key", {}],
    ["setWindowTheme", [true], "set_window_theme", { dark: true }],
    ["showToast", [toast], "show_toast", { req: toast }],
    ["updateTray", [tray], "update_tray", { update: tray }],
    ["appReady", [], "app_ready", {}],
    ["setCloseToTray", [false], "set_close_to_tray", { enabled: false }],
    ["setAutostart", [true], "set_autostart", { enabled: true }],
    ["getAutostart", [], "get_autostart", {}],
    ["exportFile", ["a.ics", "X"], "export_file", { fileName: "a.ics", content: "X" }],
    ["revealPath", ["/tmp/a.ics"], "reveal_path", { path: "/tmp/a.ics" }],
    ["openReminderWindow", [], "open_reminder_window", {}],
    ["closeReminderWindow", [], "close_reminder_window", {}],
    ["focusMain", [], "focus_main", {}],
    ["quitApp", [], "quit_app", {}],
  ] as const;

  it.each(table)("%s(%j) calls %s with %j", async (wrapper, args, cmd, expected) => {
    const host = fakeHost();
    const { commands } = await loadBridge(host);
    const fn = commands.hostCommands[wrapper] as (...a: unknown[]) => Promise<unknown>;
    await fn(...args);
    expect(host.calls).toEqual([{ cmd, args: expected }]);
  });

  it("has one wrapper per page command, in order", async () => {
    const { commands } = await loadBridge();
    expect(Object.keys(commands.hostCommands)).toEqual([...new Set(table.map(([w]) => w))]);
  });

  it.each([
    ["setGlobalHotkeys", [true], []],
    ["vessoraHasKey", [], false],
    ["getAutostart", [], false],
    ["setWindowTheme", [true], undefined],
    ["showToast", [toast], undefined],
    ["updateTray", [tray], undefined],
    ["appReady", [], undefined],
    ["setCloseToTray", [true], undefined],
    ["openReminderWindow", [], undefined],
    ["closeReminderWindow", [], undefined],
    ["focusMain", [], undefined],
  ] as const)("outside the application %s answers %j", async (wrapper, args, expected) => {
    const { commands } = await loadBridge();
    const fn = commands.hostCommands[wrapper] as (...a: unknown[]) => Promise<unknown>;
    await expect(fn(...args)).resolves.toEqual(expected);
  });

  it.each([
    ["dataDir", "data_dir"],
    ["oauthCancel", "oauth_cancel"],
    ["accountList", "account_list"],
    ["setAutostart", "set_autostart"],
    ["exportFile", "export_file"],
    ["quitApp", "quit_app"],
  ] as const)("outside the application %s fails with the text for %s", async (wrapper, cmd) => {
    const { commands } = await loadBridge();
    const fn = commands.hostCommands[wrapper] as (...a: unknown[]) => Promise<unknown>;
    await expect(fn("x", "y")).rejects.toThrow(`Comando ${cmd} indisponível fora da aplicação`);
  });

  it("keeps store documents in local storage outside the application", async () => {
    const storage = memoryStorage();
    vi.stubGlobal("localStorage", storage);
    const { commands } = await loadBridge();
    expect(await commands.hostCommands.storeRead("settings.json")).toBeNull();
    await commands.hostCommands.storeWrite("settings.json", '{"language":"en"}');
    expect(storage.getItem("orvalis:settings.json")).toBe('{"language":"en"}');
    expect(await commands.hostCommands.storeRead("settings.json")).toBe('{"language":"en"}');
  });

  it("answers null for a document never written inside the application", async () => {
    const { commands } = await loadBridge(fakeHost());
    expect(await commands.hostCommands.storeRead("notes.json")).toBeNull();
  });

  it("fails a read when local storage refuses access", async () => {
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("SecurityError");
      },
    });
    const { commands } = await loadBridge();
    await expect(commands.hostCommands.storeRead("notes.json")).rejects.toThrow("SecurityError");
  });
});
