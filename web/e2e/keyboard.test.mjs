// The calendar page by keyboard: focus kept inside open dialogs and given back,
// the page's Tab order, events reached and selected with the keyboard, and Escape
// during a creation drag. The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/keyboard.test.mjs` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { at, localEvent, openCalendarPage, pageSuite } from "./support.mjs";

const hour = 52;

const pages = pageSuite("orvalis-keyboard-", ["app"]);

const openApp = (documents) => openCalendarPage(pages.browser, `${pages.origin}/app/`, documents);

/** What has the focus: its accessible name or text, and whether it sits inside `selector`. */
const focusIn = (page, selector) =>
  page.evaluate((sel) => {
    const el = document.activeElement;
    return { inside: el !== null && el.closest(sel) !== null, name: el?.getAttribute("aria-label") || el?.textContent?.trim() || el?.tagName };
  }, selector);

/** Presses a key `times` times and asserts after each press that the focus stayed inside `selector`. */
async function pressKeepingFocus(page, key, times, selector) {
  for (let i = 0; i < times; i++) {
    await page.keyboard.press(key);
    const focus = await focusIn(page, selector);
    assert.ok(focus.inside, `${key} #${i + 1} left the dialog for ${focus.name}`);
  }
}

const stopCount = (page, selector) =>
  page.locator(selector).evaluate(
    (frame) =>
      [...frame.querySelectorAll("a[href], button, input, select, textarea, [tabindex]")].filter(
        (el) => el.tabIndex >= 0 && !el.disabled && el.getClientRects().length > 0,
      ).length,
  );

describe("dialogs", () => {
  it("keep Tab inside the event editor and give the focus back to the button that opened it", async () => {
    const { context, page, errors } = await openApp();
    const opener = page.locator(".cal-toolbar").getByRole("button", { name: "Novo evento" });
    await opener.focus();
    await page.keyboard.press("Enter");
    await page.waitForSelector(".ed-modal");
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("name")), "title", "the first field has the focus");
    const stops = await stopCount(page, ".ed-modal");
    await page.locator(".ed-modal").getByRole("button", { name: "Guardar evento" }).focus();
    await pressKeepingFocus(page, "Tab", stops + 2, ".ed-modal");
    await pressKeepingFocus(page, "Shift+Tab", stops + 2, ".ed-modal");
    // From the save button, Tab goes round to the top of the dialog.
    await page.locator(".ed-modal").getByRole("button", { name: "Guardar evento" }).focus();
    await page.keyboard.press("Tab");
    assert.equal((await focusIn(page, ".ed-modal .modal-head")).inside, true);
    await page.keyboard.press("Escape");
    await page.locator(".ed-modal").waitFor({ state: "detached" });
    assert.equal(await opener.evaluate((el) => el === document.activeElement), true, "the focus is back on Novo evento");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("keep Tab inside quick add, and give the focus back after it hands over to the editor", async () => {
    const { context, page, errors } = await openApp();
    const opener = page.locator(".cal-toolbar").getByRole("button", { name: "Criação rápida" });
    await opener.click();
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains("quick-input")), true);
    await page.locator(".quick-input").fill("Almoço amanhã às 13h");
    const stops = await stopCount(page, ".palette.quick");
    await page.locator(".quick-more").focus();
    await pressKeepingFocus(page, "Tab", stops + 2, ".palette.quick");
    await page.locator(".quick-input").focus();
    await page.keyboard.press("Shift+Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains("quick-create")), true, "Shift+Tab from the field goes to Criar");
    await pressKeepingFocus(page, "Shift+Tab", stops + 2, ".palette.quick");

    await page.keyboard.press("Escape");
    assert.equal(await opener.evaluate((el) => el === document.activeElement), true, "Escape gives the focus back");

    await opener.click();
    await page.locator(".quick-input").fill("Almoço amanhã às 13h");
    await page.keyboard.press("Control+Enter");
    await page.waitForSelector(".ed-modal");
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("name")), "title");
    await page.keyboard.press("Escape");
    await page.locator(".ed-modal").waitFor({ state: "detached" });
    assert.equal(await opener.evaluate((el) => el === document.activeElement), true, "closing the editor gives the focus to the quick-add button");
    assert.deepEqual(errors, []);
    await context.close();
  });
});
