// The built main page loads the code of its dialogs on first use: at start
// only the first view's scripts are fetched, and a dialog loaded later opens
// with its first field focused as before.
// Run with `node --test e2e/firstuse.test.mjs` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { dist, now, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-firstuse-", [], [["/", dist]]);

async function openMain() {
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  const page = await context.newPage();
  const scripts = [];
  const errors = [];
  page.on("request", (request) => request.resourceType() === "script" && scripts.push(new URL(request.url()).pathname));
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(now);
  await page.goto(`${pages.origin}/`);
  await page.waitForSelector(".tg-col");
  return { context, page, scripts, errors };
}

const focusedClass = (page) => page.evaluate(() => document.activeElement?.className ?? "");
const focusedName = (page) => page.evaluate(() => document.activeElement?.getAttribute("name") ?? "");

describe("code loaded on first use", () => {
  it("starts without the editor and quick add, then opens each with its first field focused", async () => {
    const { context, page, scripts, errors } = await openMain();
    const atStart = [...scripts];
    assert.ok(atStart.some((path) => /\/main-[^/]+\.js$/.test(path)), atStart.join(" "));
    assert.deepEqual(atStart.filter((path) => /EventEditor|QuickAddDialog|ShareDialog/.test(path)), [], "dialogs fetched at start");

    await page.keyboard.press("q");
    await page.locator(".quick-input").waitFor();
    assert.match(await focusedClass(page), /quick-input/);
    assert.ok(scripts.some((path) => path.includes("QuickAddDialog")), "quick add's code loaded when opened");
    await page.keyboard.press("Escape");
    await page.locator(".quick-input").waitFor({ state: "detached" });

    const opener = page.locator(".cal-toolbar").getByRole("button", { name: "Novo evento" });
    await opener.click();
    await page.locator('[name="title"]').waitFor();
    assert.equal(await focusedName(page), "title");
    assert.ok(scripts.some((path) => path.includes("EventEditor")), "the editor's code loaded when opened");
    await page.keyboard.press("Escape");
    await page.locator('[name="title"]').waitFor({ state: "detached" });
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains("cal-new")), true, "the focus is back on the opener");
    assert.deepEqual(errors, []);
    await context.close();
  });
});
