// The built pages on their own in Chromium, without the host: store documents
// live in local storage and the clipboard falls back to the copy command.
// Run with `node --test e2e/` from web/ after `vite build`.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buildTestPage, dist, launchBrowser, listenLocal, serve } from "./support.mjs";


let harnessDir;
let server;
let origin;
let browser;

before(async () => {
  harnessDir = await mkdtemp(join(tmpdir(), "orvalis-harness-"));
  await buildTestPage("harness", harnessDir);
  // ?clipboard=denied serves the page with the clipboard blocked by policy.
  const clipboardPolicy = (url) =>
    url.searchParams.get("clipboard") === "denied" ? { "permissions-policy": "clipboard-write=()" } : {};
  server = serve(
    [
      ["/harness/", harnessDir],
      ["/", dist],
    ],
    clipboardPolicy,
  );
  origin = await listenLocal(server);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await new Promise((ok) => (server ? server.close(ok) : ok()));
  if (harnessDir) await rm(harnessDir, { recursive: true, force: true });
});

async function openHarness(context, query = "") {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(`${origin}/harness/${query}`);
  await page.waitForFunction(() => window.harness !== undefined);
  return { page, errors };
}

describe("the built pages outside the application", () => {
  it("load both pages without script errors", async () => {
    const context = await browser.newContext();
    for (const file of ["index.html", "reminder.html"]) {
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(e.message));
      await page.goto(`${origin}/${file}`);
      await page.waitForSelector("#root > *");
      assert.deepEqual(errors, [], file);
    }
    await context.close();
  });

  it("keep a document written by the store across a reload, under orvalis: and its name", async () => {
    const context = await browser.newContext();
    const { page, errors } = await openHarness(context);
    const first = await page.evaluate(async () => {
      const h = window.harness;
      await h.loadStores();
      h.watchStores();
      const before = localStorage.length;
      h.patchSettings({ language: "en", hour12: true });
      await h.flushSaves();
      return { before, stored: localStorage.getItem("orvalis:settings.json") };
    });
    assert.equal(first.before, 0, "a first start writes nothing");
    assert.equal(JSON.parse(first.stored).language, "en");

    await page.reload();
    await page.waitForFunction(() => window.harness !== undefined);
    const settings = await page.evaluate(async () => {
      await window.harness.loadStores();
      return window.harness.state().settings;
    });
    assert.equal(settings.language, "en");
    assert.equal(settings.hour12, true);
    assert.deepEqual(
      settings.sources.map((s) => s.id),
      ["local", "hol-PT"],
    );
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("write pending documents when the page is left within the debounce delay", async () => {
    const context = await browser.newContext();
    const { page } = await openHarness(context);
    await page.evaluate(async () => {
      await window.harness.loadStores();
      window.harness.watchStores();
      window.harness.patchSettings({ theme: "dark" });
    });
    await page.reload();
    const stored = await page.evaluate(() => localStorage.getItem("orvalis:settings.json"));
    assert.equal(JSON.parse(stored).theme, "dark");
    await context.close();
  });

  it("copy text with the clipboard denied", async () => {
    const context = await browser.newContext();
    const { page } = await openHarness(context, "?clipboard=denied");
    const outcome = await page.evaluate(async () => {
      let copied = null;
      document.addEventListener("copy", (e) => {
        copied = e.target instanceof HTMLTextAreaElement ? e.target.value : null;
      });
      let refused = false;
      await navigator.clipboard.writeText("probe").catch(() => (refused = true));
      await window.harness.copyText("Sala 3, às 15h");
      return { refused, copied, leftovers: document.querySelectorAll("textarea").length };
    });
    assert.equal(outcome.refused, true, "the clipboard interface refuses");
    assert.equal(outcome.copied, "Sala 3, às 15h");
    assert.equal(outcome.leftovers, 0);
    await context.close();
  });
});
