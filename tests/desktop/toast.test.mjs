// Toasts in the real program: freedesktop notifications reaching a mock notification
// server on the session bus, whose "open" action brings the main window forward and
// tells the main page which event to show.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { Driver, mainWindowVisible, notificationBus, startNotificationServer, userDirs, waitFor } from "./support.mjs";

const bus = notificationBus;
const path = "/org/freedesktop/Notifications";


function emitAction(id, action, env) {
  const out = spawnSync(
    "gdbus",
    ["call", "--session", "--dest", bus, "--object-path", path, "--method", "org.freedesktop.DBus.Mock.EmitSignal",
      bus, "ActionInvoked", "us", `[<uint32 ${id}>, <'${action}'>]`],
    { encoding: "utf8", env },
  );
  assert.equal(out.status, 0, out.stderr);
}

test("a toast reaches the notification server and its open action shows the event", async () => {
  const { root, env } = userDirs();
  const { server, text: calls } = await startNotificationServer(root, env);
  const driver = await Driver.start(env);
  const session = await driver.session({ args: ["--minimized"] });
  try {
    await session.waitForHost();
    await session.executeAsync(
      `const done = arguments[0];
       window.__opened = [];
       window.orvalisHost.listen("open-event", (e) => window.__opened.push(e.payload)).then(() => done(true));`,
    );
    const req = {
      title: "Reunião de equipa",
      body: "Começa em 5 minutos",
      joinUrl: "https://meet.example/abc",
      eventId: "google:ev-42",
      persistent: true,
    };
    assert.deepEqual(await session.invoke("show_toast", { req }), { ok: true, value: null });
    const notify = await waitFor(() => calls().split("\n").find((line) => line.includes(" Notify ")), {
      what: "the Notify call",
    });
    // Title, body, the join button first, the open button, the body's default action,
    // the desktop entry that names the sender, and the reminder scenario.
    assert.match(notify, /"Reunião de equipa" "Começa em 5 minutos"/);
    assert.match(notify, /\["join", "Entrar", "open", "Abrir", "default", "Abrir"\]/);
    assert.match(notify, /"desktop-entry": "pt\.orvalis\.desktop"/);
    assert.match(notify, /"urgency": 2/);
    assert.match(notify, /"sound-name": "alarm-clock-elapsed"/);
    assert.match(notify, /orvalis\.png/);

    // A silent, ordinary toast without a link.
    assert.deepEqual(await session.invoke("show_toast", { req: { title: "Resumo do dia", body: "3 reuniões", silent: true } }), {
      ok: true,
      value: null,
    });
    const second = await waitFor(() => calls().split("\n").find((line) => line.includes('"Resumo do dia"')), {
      what: "the second Notify call",
    });
    assert.match(second, /\["open", "Abrir", "default", "Abrir"\]/);
    assert.match(second, /"suppress-sound": True/);
    assert.match(second, /"urgency": 1/);
    assert.doesNotMatch(second, /sound-name/);

    assert.equal(mainWindowVisible(), false);
    emitAction(1, "open", env);
    await waitFor(mainWindowVisible, { what: "the main window to come forward" });
    await waitFor(() => session.execute("return window.__opened.length > 0;"), { what: "the open-event" });
    assert.deepEqual(await session.execute("return window.__opened;"), ["google:ev-42"]);
  } finally {
    await session.close();
    await driver.stop();
    server.kill("SIGTERM");
  }
});

test("without a notification server the failure goes to the standard error stream only", async () => {
  const { env } = userDirs();
  const driver = await Driver.start(env);
  const session = await driver.session();
  try {
    await session.waitForHost();
    assert.deepEqual(await session.invoke("show_toast", { req: { title: "t", body: "b" } }), { ok: true, value: null });
    await waitFor(() => /toast falhou: .*ServiceUnknown/.test(driver.log()), { what: "the failure line" });
  } finally {
    await session.close();
    await driver.stop();
  }
});
