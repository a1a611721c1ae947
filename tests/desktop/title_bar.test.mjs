// The page's own title bar in the real program: its window buttons minimise,
// maximise and close the window, and pressing and dragging its drag region moves
// it. Minimising and maximising are carried out by a window manager, so the test
// runs openbox on the virtual display for its duration.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver, mainWindowVisible, userDirs, waitFor } from "./support.mjs";

function mainWindowId() {
  const out = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^orvalis$"], { encoding: "utf8" });
  return out.stdout.trim().split("\n").filter(Boolean)[0] ?? null;
}

function geometry(id) {
  const out = spawnSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" });
  const values = Object.fromEntries(
    out.stdout
      .trim()
      .split("\n")
      .map((line) => line.split("="))
      .map(([key, value]) => [key, Number(value)]),
  );
  return { x: values.X, y: values.Y, width: values.WIDTH, height: values.HEIGHT };
}

function xdotool(...args) {
  const out = spawnSync("xdotool", args.map(String), { encoding: "utf8" });
  assert.equal(out.status, 0, `xdotool ${args.join(" ")}: ${out.stderr}`);
}

async function startWindowManager(env) {
  const wm = spawn("openbox", ["--sm-disable"], { env, stdio: "ignore" });
  // A running manager names its check window on the root window.
  await waitFor(() => /window id #/.test(spawnSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env, encoding: "utf8" }).stdout), {
    what: "the window manager",
  });
  return wm;
}

const click = (session, label) =>
  session.execute(
    `const button = document.querySelector('.tb-win button[aria-label="' + arguments[0] + '"]');
     if (!button) return false;
     button.click();
     return true;`,
    [label],
  );

const isMaximized = (session) =>
  session.executeAsync("const done = arguments[0]; window.orvalisHost.window.isMaximized().then(done, () => done(null));");

test("the title bar's buttons and drag region drive the window", async () => {
  const { env } = userDirs();
  const wm = await startWindowManager(env);
  const driver = await Driver.start(env);
  const session = await driver.session();
  try {
    await session.waitForHost();
    await waitFor(mainWindowVisible, { what: "the main window" });
    await waitFor(() => session.execute("return document.querySelectorAll('.tb-win button').length === 3;"), {
      what: "the window buttons",
    });
    const id = await waitFor(mainWindowId, { what: "the main window's id" });

    // Pressing and dragging the brand moves the window by the pointer's travel.
    await sleep(300);
    const before = geometry(id);
    xdotool("mousemove", before.x + 120, before.y + 20);
    xdotool("mousedown", 1);
    // The move starts once the page has told the host about the press; on a busy
    // machine that takes a moment, and moves made before it are not followed.
    await sleep(400);
    for (let step = 1; step <= 10; step++) {
      xdotool("mousemove", before.x + 120 + step * 15, before.y + 20 + step * 8);
      await sleep(60);
    }
    await sleep(300);
    xdotool("mouseup", 1);
    const moved = await waitFor(
      () => {
        const now = geometry(id);
        return Math.abs(now.x - before.x - 150) <= 4 && Math.abs(now.y - before.y - 80) <= 4 ? now : null;
      },
      { what: "the window to follow the drag" },
    );
    assert.equal(moved.width, before.width);

    // Maximise, then restore; the button's icon follows the window's state.
    assert.equal(await click(session, "Maximizar"), true);
    await waitFor(async () => (await isMaximized(session)) === true, { what: "the window to maximise" });
    await waitFor(() => geometry(id).width > before.width, { what: "the maximised size" });
    await waitFor(() => session.execute("return document.querySelector('.tb-win .restore-icon') !== null;"), {
      what: "the restore icon",
    });
    assert.equal(await click(session, "Maximizar"), true);
    await waitFor(async () => (await isMaximized(session)) === false, { what: "the window to restore" });
    await waitFor(() => geometry(id).width === before.width, { what: "the restored size" });
    await waitFor(() => session.execute("return document.querySelector('.tb-win .restore-icon') === null;"), {
      what: "the maximise icon",
    });

    // Minimise; the host's focus command brings the window back.
    assert.equal(await click(session, "Minimizar"), true);
    await waitFor(() => !mainWindowVisible(), { what: "the window to minimise" });
    assert.deepEqual(await session.invoke("focus_main"), { ok: true, value: null });
    await waitFor(mainWindowVisible, { what: "the window after focus_main" });

    // Close hides the window to the notification area; the page keeps running.
    await session.execute("window.__kept = 'still here';");
    assert.equal(await click(session, "Fechar"), true);
    await waitFor(() => !mainWindowVisible(), { what: "the window to close" });
    await sleep(500);
    assert.deepEqual(await session.invoke("focus_main"), { ok: true, value: null });
    await waitFor(mainWindowVisible, { what: "the window after closing to the tray" });
    assert.equal(await session.execute("return window.__kept;"), "still here");
  } finally {
    await session.close();
    await driver.stop();
    wm.kill("SIGTERM");
  }
});
