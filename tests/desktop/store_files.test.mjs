import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { BIN, userDirs, waitFor, withSession } from "./support.mjs";

// A file manager on the session bus that records the items it is asked to show.
const fileManager = `
import sys, dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
record = sys.argv[1]
class FileManager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        with open(record, "a") as out:
            out.write("\\n".join(uris) + "\\n")
name = dbus.service.BusName("org.freedesktop.FileManager1", bus)
FileManager(bus, "/org/freedesktop/FileManager1")
print("ready", flush=True)
GLib.MainLoop().run()
`;

function startFileManager(record) {
  const child = spawn("/usr/bin/python3", ["-c", fileManager, record], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    child.stdout.once("data", () => resolve(child));
    child.once("exit", (code) => reject(new Error(`file manager exited with ${code}`)));
  });
}

test("store documents live in the data folder and bad names are refused", async () => {
  const { env } = userDirs();
  const folder = join(env.XDG_DATA_HOME, "pt.orvalis.desktop");
  await withSession(env, ["--minimized"], async (session) => {
    assert.deepEqual(await session.invoke("store_read", { name: "settings.json" }), { ok: true, value: null });
    const content = '{"theme":"dark","nome":"Ação"}';
    assert.deepEqual(await session.invoke("store_write", { name: "settings.json", content }), { ok: true, value: null });
    assert.equal(readFileSync(join(folder, "settings.json"), "utf8"), content);
    assert.equal(existsSync(join(folder, "settings.tmp")), false);
    assert.deepEqual(await session.invoke("store_read", { name: "settings.json" }), { ok: true, value: content });
    assert.deepEqual(await session.invoke("data_dir"), { ok: true, value: folder });

    assert.deepEqual(await session.invoke("store_read", { name: "../x" }), {
      ok: false,
      error: "Nome de ficheiro inválido: ../x",
    });
    assert.deepEqual(await session.invoke("store_write", { name: "../settings.json", content: "{}" }), {
      ok: false,
      error: "Nome de ficheiro inválido: ../settings.json",
    });
    assert.equal(existsSync(join(env.XDG_DATA_HOME, "settings.json")), false);
  });
});

test("set_autostart writes the session's autostart entry and removes it again", async () => {
  const { env } = userDirs();
  const entry = join(env.XDG_CONFIG_HOME, "autostart", "orvalis.desktop");
  await withSession(env, ["--minimized"], async (session) => {
    assert.deepEqual(await session.invoke("get_autostart"), { ok: true, value: false });
    assert.deepEqual(await session.invoke("set_autostart", { enabled: true }), { ok: true, value: null });
    const text = readFileSync(entry, "utf8");
    assert.match(text, /^\[Desktop Entry\]\nType=Application\n/);
    const exec = text.split("\n").find((line) => line.startsWith("Exec="));
    assert.ok(exec.endsWith(" --minimized"), exec);
    assert.ok(exec.includes(BIN.replace(/^.*\//, "")), exec);
    assert.deepEqual(await session.invoke("get_autostart"), { ok: true, value: true });

    assert.deepEqual(await session.invoke("set_autostart", { enabled: false }), { ok: true, value: null });
    assert.equal(existsSync(entry), false);
    assert.deepEqual(await session.invoke("get_autostart"), { ok: true, value: false });
  });
});

test("an export lands in Downloads and is revealed through the file manager", async () => {
  const { root, env } = userDirs();
  mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(join(env.XDG_CONFIG_HOME, "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Transferências"\n');
  const record = join(root, "shown.txt");
  const manager = await startFileManager(record);
  try {
    await withSession(env, ["--minimized"], async (session) => {
      const answer = await session.invoke("export_file", { fileName: "Horas 2026/03: Cliente.csv", content: "a;b\n" });
      const path = join(root, "Transferências", "Horas 2026_03_ Cliente.csv");
      assert.deepEqual(answer, { ok: true, value: path });
      assert.deepEqual([...readFileSync(path)], [0xef, 0xbb, 0xbf, ...Buffer.from("a;b\n")]);

      assert.deepEqual(await session.invoke("reveal_path", { path: `"${path}"` }), { ok: true, value: null });
      const shown = await waitFor(() => existsSync(record) && readFileSync(record, "utf8"), { what: "ShowItems" });
      assert.equal(shown, `file://${encodeURI(path)}\n`);
    });
  } finally {
    manager.kill("SIGTERM");
  }
});

// The theme variant that the window manager reads from each "orvalis" window.
function themeVariants() {
  const ids = spawnSync("xdotool", ["search", "--name", "^orvalis$"], { encoding: "utf8" }).stdout.split("\n").filter(Boolean);
  return ids.map((id) => spawnSync("xprop", ["-id", id, "_GTK_THEME_VARIANT"], { encoding: "utf8" }).stdout.trim());
}

test("set_window_theme gives the main window the dark or light frame", async () => {
  const { env } = userDirs();
  await withSession(env, ["--minimized"], async (session) => {
    assert.deepEqual(await session.invoke("set_window_theme", { dark: true }), { ok: true, value: null });
    await waitFor(() => themeVariants().some((v) => v.endsWith('= "dark"')), { what: "the dark variant" });
    assert.deepEqual(await session.invoke("set_window_theme", { dark: false }), { ok: true, value: null });
    await waitFor(() => themeVariants().some((v) => v.endsWith('= "light"')), { what: "the light variant" });
  });
});
