// Bookmarks in the real program: the form refuses a "javascript:" link and
// keeps itself open, and nothing reaches bookmarks.json.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { findElement, userDirs, waitFor, withSession } from "./support.mjs";

test("the bookmark form refuses a javascript: link", async () => {
  const { env } = userDirs();
  const file = join(env.XDG_DATA_HOME, "pt.orvalis.desktop", "bookmarks.json");

  await withSession(env, [], async (session) => {
    await session.execute("[...document.querySelectorAll('.nav-item')].find((b) => b.textContent.includes('Marcadores')).click();");
    await waitFor(() => session.execute("return !!document.querySelector('.bm-layout');"), { what: "the bookmarks page" });
    await session.execute("[...document.querySelectorAll('.bm-page button')].find((b) => b.textContent.includes('Novo marcador')).click();");
    await waitFor(() => session.execute("return !!document.querySelector('.bm-form input[name=url]');"), { what: "the bookmark form" });
    const field = await findElement(session, ".bm-form input[name=url]");
    // Typed as a user would, then Enter, which saves the form.
    await session.driver.request("POST", `/session/${session.id}/element/${field}/value`, { text: "javascript:alert(1)\uE007" });
    await waitFor(
      () => session.execute("return [...document.querySelectorAll('.toast.error')].some((t) => t.textContent.startsWith('Endereço inválido.'));"),
      { what: "the refusal notice" },
    );
    assert.equal(await session.execute("return !!document.querySelector('.bm-form');"), true, "the form stays open");
  });
  const stored = existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : [];
  assert.deepEqual(stored, []);
});
