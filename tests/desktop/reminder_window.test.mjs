// The reminder window in the real program: it is built at run time and sits in the
// bottom-right corner of the screen. Bare Xvfb has no window manager and no panels,
// so the work area is the whole screen and only the position can be checked.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { Driver, userDirs, waitFor } from "./support.mjs";

function reminderWindowId() {
  const out = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^orvalis - Lembretes$"], { encoding: "utf8" });
  return out.stdout.trim().split("\n").filter(Boolean)[0] ?? null;
}

function geometry(id) {
  const out = spawnSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" });
  const values = Object.fromEntries(out.stdout.trim().split("\n").map((line) => line.split("=")).map(([k, v]) => [k, Number(v)]));
  return { x: values.X, y: values.Y, width: values.WIDTH, height: values.HEIGHT };
}

function screenSize() {
  const [width, height] = spawnSync("xdotool", ["getdisplaygeometry"], { encoding: "utf8" }).stdout.trim().split(" ").map(Number);
  return { width, height };
}

test("the reminder window opens 16 px from the right and bottom edges and goes back there", async () => {
  const { env } = userDirs();
  const driver = await Driver.start(env);
  const session = await driver.session();
  try {
    await session.waitForHost();
    const screen = screenSize();
    assert.deepEqual(await session.invoke("open_reminder_window"), { ok: true, value: null });
    const id = await waitFor(reminderWindowId, { what: "the reminder window" });
    const corner = (height) => ({ x: screen.width - 392 - 16, y: screen.height - height - 16 });
    await waitFor(
      () => {
        const g = geometry(id);
        return g.x === corner(220).x && g.y === corner(220).y;
      },
      { what: `the reminder window at ${JSON.stringify(corner(220))}, last ${JSON.stringify(geometry(id))}` },
    );

    // A second open neither moves nor duplicates it.
    assert.deepEqual(await session.invoke("open_reminder_window"), { ok: true, value: null });
    assert.equal(spawnSync("xdotool", ["search", "--name", "^orvalis - Lembretes$"], { encoding: "utf8" }).stdout.trim().split("\n").length, 1);

    // Fitting a taller page moves it back into the corner.
    spawnSync("xdotool", ["windowmove", id, "100", "100"]);
    assert.deepEqual(await session.invoke("fit_reminder_window", { height: 300 }), { ok: true, value: null });
    await waitFor(
      () => {
        const g = geometry(id);
        return g.height === 300 && g.x === corner(300).x && g.y === corner(300).y;
      },
      { what: `the fitted window at ${JSON.stringify(corner(300))}, last ${JSON.stringify(geometry(id))}` },
    );

    // A shorter page shrinks it, clamped to the least height, and it stays in the corner.
    assert.deepEqual(await session.invoke("fit_reminder_window", { height: 100 }), { ok: true, value: null });
    await waitFor(
      () => {
        const g = geometry(id);
        return g.height === 140 && g.x === corner(140).x && g.y === corner(140).y;
      },
      { what: `the shrunk window at ${JSON.stringify(corner(140))}, last ${JSON.stringify(geometry(id))}` },
    );

    assert.deepEqual(await session.invoke("close_reminder_window"), { ok: true, value: null });
    await waitFor(() => reminderWindowId() === null, { what: "the reminder window to close" });
  } finally {
    await session.close();
    await driver.stop();
  }
});
