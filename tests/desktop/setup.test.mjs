import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, lstatSync, mkdirSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { userDirs, withSession } from "./support.mjs";

// The image compiled into the program.
const embeddedIcon = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../../icons/orvalis-256.png"));

function registry(env) {
  return JSON.parse(readFileSync(join(env.XDG_CONFIG_HOME, "pt.orvalis.desktop", "registry.json"), "utf8"));
}

test("a start in fresh folders writes the toast icon, its identity and the desktop entry", async () => {
  const { env } = userDirs();
  const folder = join(env.XDG_DATA_HOME, "pt.orvalis.desktop");
  const icon = join(folder, "orvalis.png");
  await withSession(env, ["--minimized"], async (session) => {
    assert.equal(lstatSync(icon).size, embeddedIcon.length);
    assert.deepEqual(readFileSync(icon), embeddedIcon);

    assert.deepEqual(registry(env)["Software\\Classes\\AppUserModelId\\pt.orvalis.desktop"], {
      DisplayName: { type: "REG_SZ", data: "orvalis" },
      IconUri: { type: "REG_SZ", data: icon },
      IconBackgroundColor: { type: "REG_SZ", data: "FF2C447F" },
    });
    const entry = readFileSync(join(env.XDG_DATA_HOME, "applications", "pt.orvalis.desktop.desktop"), "utf8");
    assert.match(entry, /^\[Desktop Entry\]\nType=Application\nName=orvalis\n/);
    assert.ok(entry.includes(`\nIcon=${icon}\n`), entry);

    // The menu texts come from the page; the command answers null.
    const update = {
      tooltip: "x".repeat(200),
      joinLabel: "Entrar",
      joinUrl: null,
      openLabel: "Abrir",
      muteLabel: "Silenciar",
      quitLabel: "Sair",
    };
    assert.deepEqual(await session.invoke("update_tray", { update }), { ok: true, value: null });
    const { quitLabel, ...withoutQuit } = update;
    assert.deepEqual(await session.invoke("update_tray", { update: withoutQuit }), {
      ok: false,
      error: "invalid args `update` for command `update_tray`: missing field `quitLabel`",
    });
  });
});

test("a former installation's documents and start-with-the-system value are brought over", async () => {
  const { env } = userDirs();
  const folder = join(env.XDG_DATA_HOME, "pt.orvalis.desktop");
  const former = join(env.XDG_DATA_HOME, "pt.quillon.calendar");
  mkdirSync(join(former, "backups"), { recursive: true });
  writeFileSync(join(former, "settings.json"), '{"theme":"dark"}');
  // Names the page does not read, so it never rewrites them while the test looks.
  writeFileSync(join(former, "journal.txt"), "former journal");
  writeFileSync(join(former, "extra.txt"), "extra");
  writeFileSync(join(former, "Quillon.PNG"), "old icon");
  writeFileSync(join(former, "backups", "settings.json"), "{}");
  symlinkSync(join(former, "extra.txt"), join(former, "linked.txt"));
  // A data folder in use by the current name, without settings yet.
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "journal.txt"), "my journal");

  const run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const formerToast = "Software\\Classes\\AppUserModelId\\pt.quillon.calendar";
  mkdirSync(join(env.XDG_CONFIG_HOME, "pt.orvalis.desktop"), { recursive: true });
  writeFileSync(
    join(env.XDG_CONFIG_HOME, "pt.orvalis.desktop", "registry.json"),
    JSON.stringify({
      [run]: { Quillon: { type: "REG_SZ", data: '"C:\\Quillon\\quillon.exe" --minimized' } },
      [formerToast]: { DisplayName: { type: "REG_SZ", data: "Quillon" } },
    }),
  );

  await withSession(env, ["--minimized"], async () => {
    assert.equal(readFileSync(join(folder, "settings.json"), "utf8"), '{"theme":"dark"}');
    assert.equal(readFileSync(join(folder, "extra.txt"), "utf8"), "extra");
    assert.equal(readFileSync(join(folder, "journal.txt"), "utf8"), "my journal");
    for (const name of ["Quillon.PNG", "quillon.png", "backups", "linked.txt"]) {
      assert.equal(existsSync(join(folder, name)), false, name);
    }
    assert.equal(lstatSync(join(folder, "orvalis.png")).size, embeddedIcon.length);
    // The former folder is left as it was.
    assert.deepEqual(readdirSync(former).sort(), ["Quillon.PNG", "backups", "extra.txt", "journal.txt", "linked.txt", "settings.json"]);

    const values = registry(env);
    assert.equal(values[formerToast], undefined);
    assert.equal(values[run].Quillon, undefined);
    assert.equal(values[run].orvalis.type, "REG_SZ");
    assert.ok(values[run].orvalis.data.endsWith(" --minimized"), values[run].orvalis.data);
    assert.ok(existsSync(join(env.XDG_CONFIG_HOME, "autostart", "orvalis.desktop")));
  });
});
