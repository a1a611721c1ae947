// Reminders in the real program: a local meeting about to start reaches the mock
// notification server once, with its join button, and opens the reminder window;
// the quit request from the host saves what the page has pending before it ends.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Driver, exitRecorder, startNotificationServer, userDirs, waitFor } from "./support.mjs";


function reminderWindow() {
  const out = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^orvalis - Lembretes$"], { encoding: "utf8" });
  return out.stdout.trim().split("\n").filter(Boolean)[0] ?? null;
}

function windowHeight(id) {
  const out = spawnSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" });
  return Number(/HEIGHT=(\d+)/.exec(out.stdout)?.[1]);
}

function dataDir(env) {
  const dir = join(env.XDG_DATA_HOME, "pt.orvalis.desktop");
  mkdirSync(dir, { recursive: true });
  return dir;
}

// Settings without the morning brief, which would otherwise come on a work-day morning.
function seed(env, events) {
  const dir = dataDir(env);
  writeFileSync(join(dir, "settings.json"), JSON.stringify({ reminders: { dailyBrief: false } }));
  writeFileSync(join(dir, "local-events.json"), JSON.stringify(events));
  return dir;
}

test("a local meeting a minute ahead gives one notification with its join button and the reminder window", async () => {
  const { root, env } = userDirs();
  const start = Date.now() + 60_000;
  const dir = seed(env, [
    {
      id: "local:standup", uid: "local:standup", sourceId: "local", title: "Reunião diária", start, end: start + 15 * 60_000,
      allDay: false, busy: true, myStatus: "organizer",
      meetingUrl: "https://meet.google.com/abc-defg-hij", meetingProvider: "Google Meet",
    },
  ]);
  const { server, text, notifies } = await startNotificationServer(root, env);
  const driver = await Driver.start(env);
  const session = await driver.session({ args: ["--minimized"] });
  try {
    await session.waitForHost();
    await waitFor(() => notifies().some((l) => l.includes('"Reunião diária"')), { timeout: 20000, what: "the reminder's Notify call" });
    // The body's two lines, then the join button first.
    await waitFor(() => /\[".*"\]/.test(text().split('"Reunião diária"')[1] ?? ""), { what: "the whole Notify call" });
    assert.match(text(), /"Reunião diária" "\d\d:\d\d–\d\d:\d\d, em 1 min\nGoogle Meet" \["join", "Entrar", "open", "Abrir", "default", "Abrir"\]/);

    const id = await waitFor(reminderWindow, { timeout: 15000, what: "the reminder window" });
    // The reminder page got the list and asked for the height of one card.
    await waitFor(() => windowHeight(id) !== 220, { what: "the window fitted to one reminder" });
    const height = windowHeight(id);
    assert.ok(height >= 140 && height < 300, `height ${height}`);

    // The 10- and 1-minute reminders were both due at start: still one notification after the next check.
    await new Promise((ok) => setTimeout(ok, 16000));
    assert.equal(notifies().filter((l) => l.includes('"Reunião diária"')).length, 1);
    const fired = JSON.parse(readFileSync(join(dir, "reminders.json"), "utf8"));
    assert.deepEqual(Object.keys(fired).sort(), [
      `dup:reunião diária|${start}|1`,
      `dup:reunião diária|${start}|10`,
      `local:standup|${start}|1`,
      `local:standup|${start}|10`,
    ]);
  } finally {
    await session.close();
    await driver.stop();
    server.kill("SIGTERM");
  }
});

test("tray-action quit writes a pending settings change and ends the program", async () => {
  const { root, env } = userDirs();
  const dir = seed(env, []);
  const recorder = exitRecorder(root);
  const driver = await Driver.start(env);
  const session = await driver.session({ args: ["--minimized"], binary: recorder.wrapper });
  try {
    await session.waitForHost();
    await waitFor(() => session.execute("return document.querySelector('.app') !== null;"), { what: "the loaded page" });
    await session.invoke("set_close_to_tray", { enabled: false });
    const before = Date.now();
    // Mute from the title bar (a settings change waiting for its debounced write),
    // then ask to quit at once: the host sends "tray-action" "quit".
    await session.execute(
      `document.querySelector('[aria-label="Silenciar alertas"]').click();
       window.orvalisHost.window.close();`,
    ).catch(() => null);
    const exit = await waitFor(recorder.read, { timeout: 8000, what: "the program to end" });
    assert.equal(exit.code, 0);
    // Ended by the page's quit_app, before the host's own 3 s.
    assert.ok(exit.at - before < 2500, `ended after ${exit.at - before} ms`);
    const settings = JSON.parse(readFileSync(join(dir, "settings.json"), "utf8"));
    assert.ok(settings.muteUntil > before, `muteUntil ${settings.muteUntil}`);
  } finally {
    await driver.stop();
  }
});
