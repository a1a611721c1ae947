// The global shortcuts in the real program: X11 key grabs that fire from any window,
// and a combination another client holds is reported back to the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { Driver, mainWindowVisible, userDirs, waitFor } from "./support.mjs";

// A second X client that holds one combination until it is killed.
const grabber = `
import sys, gi
gi.require_version("Gtk", "3.0")
gi.require_version("Keybinder", "3.0")
from gi.repository import Gtk, Keybinder
Gtk.init([])
Keybinder.init()
print("bound" if Keybinder.bind(sys.argv[1], lambda *a: None) else "failed", flush=True)
Gtk.main()
`;

async function holdShortcut(accelerator, env) {
  const child = spawn("/usr/bin/python3", ["-c", grabber, accelerator], { env, stdio: ["ignore", "pipe", "ignore"] });
  let out = "";
  child.stdout.on("data", (chunk) => (out += chunk));
  await waitFor(() => out.includes("\n"), { what: "the grabbing client" });
  assert.equal(out.trim(), "bound");
  return child;
}

function key(combination) {
  const out = spawnSync("xdotool", ["key", combination], { encoding: "utf8" });
  assert.equal(out.status, 0, out.stderr);
}

test("Ctrl+Alt+M hides the focused main window and brings it back", async () => {
  const { env } = userDirs();
  const driver = await Driver.start(env);
  const session = await driver.session();
  try {
    await session.waitForHost();
    assert.deepEqual(await session.invoke("focus_main"), { ok: true, value: null });
    await waitFor(mainWindowVisible, { what: "the main window" });
    assert.deepEqual(await session.invoke("set_global_hotkeys", { enabled: true }), { ok: true, value: [] });
    // Idempotent: nothing is registered twice.
    assert.deepEqual(await session.invoke("set_global_hotkeys", { enabled: true }), { ok: true, value: [] });

    key("ctrl+alt+m");
    await waitFor(() => !mainWindowVisible(), { what: "the window to hide" });
    key("ctrl+alt+m");
    await waitFor(mainWindowVisible, { what: "the window to come back" });
    // Back and focused: the next press hides it again.
    key("ctrl+alt+m");
    await waitFor(() => !mainWindowVisible(), { what: "the window to hide again" });

    // Disabled, the combination does nothing.
    assert.deepEqual(await session.invoke("focus_main"), { ok: true, value: null });
    await waitFor(mainWindowVisible, { what: "the main window" });
    assert.deepEqual(await session.invoke("set_global_hotkeys", { enabled: false }), { ok: true, value: [] });
    key("ctrl+alt+m");
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(mainWindowVisible(), true);
  } finally {
    await session.close();
    await driver.stop();
  }
});

test("a combination held by another program is reported, the other one still works", async () => {
  const { env } = userDirs();
  const holder = await holdShortcut("<Ctrl><Alt>J", env);
  const driver = await Driver.start(env);
  const session = await driver.session();
  try {
    await session.waitForHost();
    assert.deepEqual(await session.invoke("set_global_hotkeys", { enabled: true }), { ok: true, value: ["Ctrl+Alt+J"] });
    assert.deepEqual(await session.invoke("focus_main"), { ok: true, value: null });
    await waitFor(mainWindowVisible, { what: "the main window" });
    key("ctrl+alt+m");
    await waitFor(() => !mainWindowVisible(), { what: "Ctrl+Alt+M to hide the window" });

    // Once the other program lets go, asking again takes it.
    holder.kill("SIGTERM");
    await new Promise((resolve) => (holder.exitCode !== null ? resolve() : holder.once("exit", resolve)));
    assert.deepEqual(await session.invoke("set_global_hotkeys", { enabled: true }), { ok: true, value: [] });
    await session.executeAsync(
      `const done = arguments[0];
       window.__actions = [];
       window.orvalisHost.listen("tray-action", (e) => window.__actions.push(e.payload)).then(() => done(true));`,
    );
    key("ctrl+alt+j");
    await waitFor(() => session.execute("return window.__actions.length > 0;"), { what: "the tray action" });
    assert.deepEqual(await session.execute("return window.__actions;"), ["nolink"]);
  } finally {
    holder.kill("SIGTERM");
    await session.close();
    await driver.stop();
  }
});
