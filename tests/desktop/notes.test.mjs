// Meeting notes in the real program: a note typed in the event details panel is
// written to notes.json and is there again after a restart.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { clickElement, findElement, userDirs, waitFor, withSession } from "./support.mjs";

async function openEvent(session, id) {
  await waitFor(() => session.execute("return !!document.querySelector('.agenda-row');"), { what: "the agenda row" });
  await clickElement(session, `.agenda-row[data-event-id="${id}"]`);
  await waitFor(() => session.execute("return !!document.querySelector('#det-notes');"), { what: "the notes field" });
}

test("a note typed in the details panel is in notes.json and survives a restart", async () => {
  const { env } = userDirs();
  const folder = join(env.XDG_DATA_HOME, "pt.orvalis.desktop");
  mkdirSync(folder, { recursive: true });
  const start = new Date();
  start.setHours(23, 0, 0, 0);
  const event = {
    id: "local:notes",
    uid: "local:notes",
    sourceId: "local",
    title: "Reunião de obra",
    start: start.getTime(),
    end: start.getTime() + 30 * 60_000,
    allDay: false,
    busy: true,
    myStatus: "organizer",
  };
  writeFileSync(join(folder, "settings.json"), JSON.stringify({ view: "agenda" }));
  writeFileSync(join(folder, "local-events.json"), JSON.stringify([event]));
  const notesFile = join(folder, "notes.json");
  const stored = () => (existsSync(notesFile) ? JSON.parse(readFileSync(notesFile, "utf8")) : {});

  await withSession(env, [], async (session) => {
    await openEvent(session, "local:notes");
    const field = await findElement(session, "#det-notes");
    await session.driver.request("POST", `/session/${session.id}/element/${field}/value`, { text: "Betão na sexta" });
    await waitFor(() => stored()["local:notes"] === "Betão na sexta", { timeout: 15000, what: "the note in notes.json" });
  });

  await withSession(env, [], async (session) => {
    await openEvent(session, "local:notes");
    const value = await waitFor(() => session.execute("return document.querySelector('#det-notes').value || null;"), { what: "the stored note" });
    assert.equal(value, "Betão na sexta");
  });
});
