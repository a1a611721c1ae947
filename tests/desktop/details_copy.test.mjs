// "Copiar detalhes" in the event details panel of the real program puts the
// event's text on the system clipboard, where another program reads it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { clickElement, userDirs, waitFor, withSession } from "./support.mjs";

// Another client of the display reads the clipboard through GTK.
const readClipboard = `
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, Gdk
text = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text()
print(text or "", end="")
`;

function clipboardText(env) {
  const out = spawnSync("/usr/bin/python3", ["-c", readClipboard], { env, encoding: "utf8", timeout: 5000 });
  return out.status === 0 ? out.stdout : null;
}

test("Copiar detalhes reaches the system clipboard", async () => {
  const { env } = userDirs();
  const folder = join(env.XDG_DATA_HOME, "pt.orvalis.desktop");
  mkdirSync(folder, { recursive: true });
  // Later today, so the agenda that opens on today lists it.
  const start = new Date();
  start.setHours(23, 0, 0, 0);
  const event = {
    id: "local:copy",
    uid: "local:copy",
    sourceId: "local",
    title: "Revisão do contrato",
    start: start.getTime(),
    end: start.getTime() + 30 * 60_000,
    allDay: false,
    location: "Sala 4",
    busy: true,
    myStatus: "organizer",
  };
  writeFileSync(join(folder, "settings.json"), JSON.stringify({ view: "agenda" }));
  writeFileSync(join(folder, "local-events.json"), JSON.stringify([event]));

  await withSession(env, [], async (session) => {
    await waitFor(() => session.execute("return !!document.querySelector('.agenda-row');"), { what: "the agenda row" });
    await clickElement(session, '.agenda-row[data-event-id="local:copy"]');
    await waitFor(() => session.execute("return !!document.querySelector('aside.details');"), { what: "the details panel" });
    await clickElement(session, ".details-foot .btn:first-child");
    await waitFor(() => session.execute("return [...document.querySelectorAll('.toast')].some((t) => t.textContent.includes('Detalhes copiados'));"), {
      what: "the copied notice",
    });
    const text = await waitFor(() => {
      const value = clipboardText(env);
      return value && value.startsWith("Revisão do contrato") ? value : null;
    }, { what: "the clipboard text" });
    const lines = text.split("\n");
    assert.equal(lines.length, 3);
    assert.equal(lines[0], "Revisão do contrato");
    assert.match(lines[1], /, 23:00–23:30$/);
    assert.equal(lines[2], "Local: Sala 4");
  });
});
