import { test } from "node:test";
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { mainWindowVisible, userDirs, waitFor, withSession } from "./support.mjs";

test("the main window appears only once the page reports ready", async () => {
  await withSession(userDirs().env, [], async (session) => {
    // The program started before its page answered: 6 s from here is past its
    // 5 s start-up fallback, which would show a hidden window once.
    const started = Date.now();
    await waitFor(mainWindowVisible, { what: "the main window" });
    await sleep(Math.max(0, started + 6000 - Date.now()));
    // Hidden again, only app_ready brings it back.
    await session.executeAsync("const done = arguments[0]; window.orvalisHost.window.hide().then(() => done(true));");
    await waitFor(() => !mainWindowVisible(), { what: "the window to hide" });
    await sleep(300);
    assert.equal(mainWindowVisible(), false);
    assert.deepEqual(await session.invoke("app_ready"), { ok: true, value: null });
    await waitFor(mainWindowVisible, { what: "the window after app_ready" });
  });
});

test("with --minimized the window stays hidden after app_ready", async () => {
  await withSession(userDirs().env, ["--minimized"], async (session) => {
    assert.deepEqual(await session.invoke("app_ready"), { ok: true, value: null });
    await sleep(1000);
    assert.equal(mainWindowVisible(), false);
    assert.deepEqual(await session.invoke("focus_main"), { ok: true, value: null });
    await waitFor(mainWindowVisible, { what: "the window after focus_main" });
  });
});

test("unknown and misspelt commands and bad arguments fail with the dispatcher's texts", async () => {
  await withSession(userDirs().env, ["--minimized"], async (session) => {
    assert.deepEqual(await session.invoke("Store_read", { name: "settings.json" }), {
      ok: false,
      error: "Command Store_read not found",
    });
    assert.deepEqual(await session.invoke("set_close_to_tray", {}), {
      ok: false,
      error: "command set_close_to_tray missing required key enabled",
    });
    const wrongType = await session.invoke("set_close_to_tray", { enabled: "no" });
    assert.equal(wrongType.ok, false);
    assert.match(wrongType.error, /^invalid args `enabled` for command `set_close_to_tray`: /);
  });
});

test("a hidden window's 15 s timer fires on time", async () => {
  await withSession(userDirs().env, ["--minimized"], async (session) => {
    await session.setScriptTimeout(40000);
    const elapsed = await session.executeAsync(
      "const done = arguments[0]; const t0 = performance.now(); setTimeout(() => done(performance.now() - t0), 15000);",
    );
    assert.equal(mainWindowVisible(), false);
    assert.ok(elapsed >= 14990 && elapsed < 16500, `fired after ${elapsed} ms`);
  });
});
