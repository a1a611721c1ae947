import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { mainWindowVisible, userDirs, waitFor, withSession } from "./support.mjs";

// The web processes of the program started with this HOME.
function webProcessesOf(home) {
  const out = spawnSync("pgrep", ["-f", "WebKitWebProcess"], { encoding: "utf8" });
  return out.stdout.split("\n").filter(Boolean).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(`HOME=${home}`);
    } catch {
      return false;
    }
  });
}

test("a page whose web process dies is loaded again and reports ready again", async () => {
  const dirs = userDirs();
  const started = Date.now();
  await withSession(dirs.env, [], async (session) => {
    await waitFor(mainWindowVisible, { what: "the main window" });
    // Past the 5 s start-up fallback, so only the page's app_ready can show the window.
    await sleep(Math.max(0, started + 6000 - Date.now()));
    await session.executeAsync("const done = arguments[0]; window.orvalisHost.window.hide().then(() => done(true));");
    await waitFor(() => !mainWindowVisible(), { what: "the window to hide" });

    const pids = webProcessesOf(dirs.root);
    assert.ok(pids.length > 0, "no web process found");
    for (const pid of pids) spawnSync("kill", ["-KILL", pid]);

    // The automation session ends with the crashed page; the reloaded page's app_ready
    // is what shows the hidden window again.
    await waitFor(mainWindowVisible, { timeout: 30000, what: "the window shown by the reloaded page" });
    assert.ok(webProcessesOf(dirs.root).length > 0, "no web process after the reload");
  });
});
