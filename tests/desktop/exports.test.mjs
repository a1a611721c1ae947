// The settings export and the project-hours CSV of the real program land in the
// Downloads folder that the user's user-dirs.dirs names.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { userDirs, waitFor, withSession } from "./support.mjs";

// Clicks the first element under `selector` whose text holds `text`, as the user would.
function clickText(session, selector, text) {
  return waitFor(
    () =>
      session.execute(
        `const [selector, text] = arguments;
         const found = [...document.querySelectorAll(selector)].find((el) => el.textContent.includes(text));
         if (found) found.click();
         return !!found;`,
        [selector, text],
      ),
    { what: `${selector} "${text}"` },
  );
}

test("the settings export and the hours CSV land in Downloads", async () => {
  const { root, env } = userDirs();
  mkdirSync(env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(join(env.XDG_CONFIG_HOME, "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Transferências"\n');
  const downloads = join(root, "Transferências");
  const folder = join(env.XDG_DATA_HOME, "pt.orvalis.desktop");
  mkdirSync(folder, { recursive: true });
  const start = new Date();
  start.setHours(9, 0, 0, 0);
  const event = { id: "local:acme", uid: "local:acme", sourceId: "local", title: "ACME; revisão", start: start.getTime(), end: start.getTime() + 90 * 60_000, allDay: false, busy: true };
  const project = { id: "p1", name: "ACME", color: "#4F6BED", keywords: ["acme"], calendars: [], billable: true };
  writeFileSync(join(folder, "settings.json"), JSON.stringify({ projects: [project] }));
  writeFileSync(join(folder, "local-events.json"), JSON.stringify([event]));

  await withSession(env, [], async (session) => {
    await waitFor(() => session.execute("return !!document.querySelector('.sidebar');"), { what: "the shell" });
    await clickText(session, ".nav-item", "Definições");
    await clickText(session, ".set-tab", "Dados e sobre");
    await clickText(session, ".set-section button", "Exportar definições");
    const settingsFile = join(downloads, "orvalis-definicoes.json");
    await waitFor(() => existsSync(settingsFile), { what: "the settings file" });
    const exported = JSON.parse(readFileSync(settingsFile, "utf8"));
    assert.equal(exported.projects[0].name, "ACME");
    assert.deepEqual(exported.google, { clientId: "", clientSecret: "" });

    await clickText(session, ".nav-item", "Horas por projeto");
    await clickText(session, ".ts-head button", "Exportar CSV");
    const csvName = await waitFor(() => existsSync(downloads) && readdirSync(downloads).find((name) => name.startsWith("orvalis-horas-")), {
      what: "the CSV file",
    });
    assert.match(csvName, /^orvalis-horas-\d{4}-\d{2}-\d{2}\.csv$/);
    const bytes = readFileSync(join(downloads, csvName));
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const lines = bytes.subarray(3).toString("utf8").split("\r\n");
    assert.equal(lines[0], "Data;Início;Fim;Horas;Projeto;Cliente;Faturável;Título;Calendário");
    assert.match(lines[1], /^\d{4}-\d{2}-\d{2};09:00;10:30;"1,5";ACME;;Sim;"ACME; revisão";Pessoal$/);
    await waitFor(() => session.execute("return [...document.querySelectorAll('.toast')].some((t) => t.textContent.includes('Exportado para'));"), {
      what: "the export notice",
    });
  });
});
