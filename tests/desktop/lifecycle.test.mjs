import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { setTimeout as sleep } from "node:timers/promises";
import {
  BIN,
  Driver,
  exitRecorder,
  mainWindowVisible,
  processCount,
  userDirs,
  waitFor,
} from "./support.mjs";

function busNameOwned(name, env) {
  const out = spawnSync(
    "dbus-send",
    ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus.NameHasOwner", `string:${name}`],
    { encoding: "utf8", env },
  );
  return out.status === 0 && /boolean true/.test(out.stdout);
}

function runToEnd(args, env) {
  return new Promise((resolve) => {
    const started = Date.now();
    const child = spawn(BIN, args, { env, stdio: "ignore" });
    child.on("exit", (code) => resolve({ code, ms: Date.now() - started }));
  });
}

async function stopAll(primary, home) {
  primary.kill("SIGTERM");
  await new Promise((resolve) => (primary.exitCode !== null ? resolve() : primary.once("exit", resolve)));
  await waitFor(() => processCount(home) === 0, { what: "every orvalisapp to end" });
}

for (const mode of ["session bus", "lock file without a bus"]) {
  test(`a second start hands over and brings the window forward (${mode})`, async () => {
    const { root, env: base } = userDirs();
    const env = mode === "session bus" ? base : { ...base, DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent/bus" };
    const primary = spawn(BIN, ["--minimized"], { env, stdio: "ignore" });
    try {
      if (mode === "session bus") {
        await waitFor(() => busNameOwned("pt.orvalis.desktop", env), { what: "the instance's bus name" });
      } else {
        await waitFor(() => spawnSync("test", ["-S", `${env.XDG_RUNTIME_DIR}/pt.orvalis.desktop.sock`]).status === 0, {
          what: "the instance's socket",
        });
      }
      await sleep(1500);
      assert.equal(mainWindowVisible(), false, "started minimised");

      // Its own --minimized is ignored: the running window comes forward all the same.
      const second = await runToEnd(["--minimized"], env);
      assert.equal(second.code, 0);
      await waitFor(mainWindowVisible, { what: "the window after a second start" });
      assert.equal(processCount(root), 1);

      const third = await runToEnd([], env);
      assert.equal(third.code, 0);
      assert.equal(processCount(root), 1);
    } finally {
      await stopAll(primary, root);
    }
  });
}

async function recordedSession(args = []) {
  const { root, env } = userDirs();
  const recorder = exitRecorder(root);
  const driver = await Driver.start(env);
  const session = await driver.session({ binary: recorder.wrapper, args });
  await session.waitForHost();
  return { driver, session, recorder };
}

test("closing with close-to-tray on hides the window and keeps the page", async () => {
  const { driver, session } = await recordedSession();
  try {
    await waitFor(mainWindowVisible, { what: "the main window" });
    await session.execute("window.__kept = 'still here';");
    await session.executeAsync("const done = arguments[0]; window.orvalisHost.window.close().then(() => done(true));");
    await waitFor(() => !mainWindowVisible(), { what: "the window to hide" });
    await sleep(3500);
    assert.deepEqual(await session.invoke("focus_main"), { ok: true, value: null });
    await waitFor(mainWindowVisible, { what: "the window to come back" });
    assert.equal(await session.execute("return window.__kept;"), "still here");
  } finally {
    await session.close();
    await driver.stop();
  }
});

test("closing with close-to-tray off ends the program within about 3 s, even when the page never answers", async () => {
  const { driver, session, recorder } = await recordedSession();
  try {
    await session.execute("window.__events = []; window.orvalisHost.listen('tray-action', (e) => window.__events.push(e.payload));");
    assert.deepEqual(await session.invoke("set_close_to_tray", { enabled: false }), { ok: true, value: null });
    // Asking to close and hanging happen in one task, after the driver has its answer: the page
    // never answers the quit request, and the driver never waits on the hung page.
    await session.execute(
      "setTimeout(() => { window.orvalisHost.window.close(); const end = Date.now() + 8000; while (Date.now() < end); }, 300);",
    );
    const before = Date.now();
    const exit = await waitFor(recorder.read, { timeout: 8000, what: "the program to end" });
    assert.equal(exit.code, 0);
    const ms = exit.at - before;
    assert.ok(ms >= 2500 && ms < 5000, `ended after ${ms} ms`);
  } finally {
    await driver.stop();
  }
});

test("the quit request reaches the page as tray-action quit, and the page ends the program", async () => {
  const { driver, session, recorder } = await recordedSession(["--minimized"]);
  try {
    await waitFor(() => session.execute("return document.querySelector('.app') !== null;"), { what: "the loaded page" });
    await session.invoke("set_close_to_tray", { enabled: false });
    const before = Date.now();
    await session.execute("window.orvalisHost.window.close();");
    // The page saves and calls quit_app: sooner than the host's own 3 s.
    const exit = await waitFor(recorder.read, { timeout: 8000, what: "the program to end" });
    assert.equal(exit.code, 0);
    assert.ok(exit.at - before < 2500, `ended after ${exit.at - before} ms`);
  } finally {
    await driver.stop();
  }
});

// Calls quit_app and expects the program to end with code 0 well before the 3 s grace period.
async function quitAtOnce(session, recorder) {
  const before = Date.now();
  // The program may end before the driver has its answer: only the exit counts here.
  await session.execute("setTimeout(() => window.orvalisHost.invoke('quit_app', {}), 100);").catch(() => null);
  const exit = await waitFor(recorder.read, { timeout: 5000, what: "the program to end" });
  assert.equal(exit.code, 0);
  assert.ok(exit.at - before < 2500, `ended after ${exit.at - before} ms`);
}

test("quit_app ends the program at once with code 0", async () => {
  const { driver, session, recorder } = await recordedSession(["--minimized"]);
  try {
    await quitAtOnce(session, recorder);
  } finally {
    await driver.stop();
  }
});

test("quit_app ends the program at once even while an asynchronous command waits", async () => {
  // A server that takes the request and never answers it.
  const held = [];
  const server = createServer((req, res) => held.push(res));
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/slow`;
  const { driver, session, recorder } = await recordedSession(["--minimized"]);
  try {
    await session.execute("window.__pending = window.orvalisHost.invoke('http_fetch', { req: { url: arguments[0] } });", [url]);
    await waitFor(() => held.length > 0, { what: "the request to arrive" });
    await quitAtOnce(session, recorder);
  } finally {
    await driver.stop();
    for (const res of held) res.destroy();
    server.close();
  }
});

test("the pages load nothing from other origins and never navigate away", async () => {
  let hits = 0;
  const server = createServer((req, res) => {
    hits += 1;
    res.writeHead(200, { "Content-Type": "text/javascript", "Access-Control-Allow-Origin": "*" });
    res.end("window.__foreign = true;");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const { driver, session } = await recordedSession(["--minimized"]);
  try {
    const script = await session.executeAsync(
      `const [src, done] = arguments;
       const el = document.createElement("script");
       el.src = src;
       el.onload = () => done("loaded");
       el.onerror = () => done("refused");
       document.head.appendChild(el);`,
      [`${origin}/evil.js`],
    );
    assert.equal(script, "refused");
    assert.equal(await session.execute("return window.__foreign === true;"), false);

    const fetched = await session.executeAsync(
      `const [url, done] = arguments;
       fetch(url).then(() => done("fetched"), () => done("refused"));`,
      [`${origin}/data`],
    );
    assert.equal(fetched, "refused");

    await session.execute(`window.location.href = ${JSON.stringify(origin + "/")};`);
    await sleep(1000);
    assert.match(await session.url(), /^orvalis:\/\/app\//);
    assert.equal(await session.execute("return typeof window.orvalisHost;"), "object");
    assert.equal(hits, 0, "no request reached the foreign server");
  } finally {
    await session.close();
    await driver.stop();
    server.close();
  }
});
