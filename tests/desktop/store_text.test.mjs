import { test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { userDirs, withSession } from "./support.mjs";

// Every character that valid UTF-8 can carry: the whole BMP but the surrogates (U+0000,
// controls, quotes, backslashes, U+2028/2029, U+FEFF, U+FFFF), a run of astral ones and
// the last code point; then JSON-like filler up to about 20 MB.
function everyCharacter() {
  const parts = [];
  for (let c = 0; c < 0x10000; c++) if (c < 0xd800 || c > 0xdfff) parts.push(String.fromCharCode(c));
  for (let c = 0x10000; c < 0x110000; c += 0x3ff) parts.push(String.fromCodePoint(c));
  parts.push(String.fromCodePoint(0x1f600), String.fromCodePoint(0x10ffff), '"\\"\\\\\\u0000\u2028\u2029</script>');
  const head = parts.join("");
  const filler = '{"id":"ics:1","title":"Reunião \\"semanal\\" às 9h \u{1F4C5}","notes":"a\\\\b\\nc\u0000\u2028"},';
  return head + filler.repeat(Math.ceil((20_000_000 - Buffer.byteLength(head)) / Buffer.byteLength(filler)));
}

const sha256 = (text) => createHash("sha256").update(text, "utf8").digest("hex");

// Written by the page, read back by the page through the bridge: the same string, and
// on disk the same bytes.
const roundTrip = `
  const [name, content, done] = arguments;
  const host = window.orvalisHost;
  const hash = async (text) => Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text))))
    .map((b) => b.toString(16).padStart(2, "0")).join("");
  (async () => {
    await host.invoke("store_write", { name, content });
    const read = await host.invoke("store_read", { name });
    return { type: typeof read, length: read.length, same: read === content, hash: await hash(read) };
  })().then(done, (error) => done({ error: String(error) }));`;

test("store_read answers a 20 MB document of every character as the very text written", async () => {
  const { env } = userDirs();
  const folder = join(env.XDG_DATA_HOME, "pt.orvalis.desktop");
  const big = everyCharacter();
  const small = ["", "\u0000", "\uFEFF{\"bom\":true}", "\u2028\u2029", '"quoted"', "\\", "\u{10FFFF}", "null", "{\"a\":1}"];
  await withSession(env, ["--minimized"], async (session) => {
    await session.setScriptTimeout(120_000);
    const answer = await session.executeAsync(roundTrip, ["big.json", big]);
    assert.deepEqual(answer, { type: "string", length: big.length, same: true, hash: sha256(big) });
    assert.ok(readFileSync(join(folder, "big.json")).equals(Buffer.from(big, "utf8")));

    for (const [i, text] of small.entries()) {
      const got = await session.executeAsync(roundTrip, [`small-${i}.json`, text]);
      assert.deepEqual(got, { type: "string", length: text.length, same: true, hash: sha256(text) }, JSON.stringify(text));
    }

    // A document that is not UTF-8 is refused as before, and a missing one is null.
    writeFileSync(join(folder, "bad.json"), Buffer.from([0x7b, 0xff, 0xfe, 0x7d]));
    assert.deepEqual(await session.invoke("store_read", { name: "bad.json" }), {
      ok: false,
      error: "Invalid or incomplete multibyte or wide character",
    });
    assert.deepEqual(await session.invoke("store_read", { name: "missing.json" }), { ok: true, value: null });
  });
});
