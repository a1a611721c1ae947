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
    // The dialog's code loads on this first use.
    await page.locator(".quick-input").waitFor();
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

/** Where the focused element sits, and which event or day it is. */
const focusedPlace = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    const regions = [
      [".titlebar", "title bar"],
      [".clock-bar", "clocks"],
      [".cal-toolbar", "toolbar"],
      [".welcome", "welcome card"],
      [".tg", "grid"],
      [".sidebar", "sidebar"],
      [".rpanel", "side panel"],
    ];
    const region = regions.find(([sel]) => el?.closest(sel))?.[1] ?? (el === document.body ? "body" : "other");
    return { region, event: el?.dataset.eventId ?? null, miniDay: el?.classList.contains("mini-day") ? el.dataset.date : null, chevron: el?.closest(".mini-head") !== null };
  });

describe("the calendar page by keyboard", () => {
  const events = [
    localEvent("e1", at(8, 14), at(8, 15), { title: "Revisão" }),
    localEvent("a1", at(9, 0), at(10, 0), { title: "Feriado", allDay: true }),
  ];

  it("goes title bar, clocks, toolbar, welcome card, grid, the sidebar, then the side panel, with the month picker as one stop", async () => {
    const { context, page, errors } = await openApp({ events });
    const regions = [];
    const reached = new Set();
    const miniDays = [];
    for (let i = 0; i < 120; i++) {
      await page.keyboard.press("Tab");
      const place = await focusedPlace(page);
      // The end of the page: the focus leaves it, or comes round to the title bar again.
      if (regions.length > 0 && (place.region === "body" || (place.region === "title bar" && regions.at(-1) !== "title bar"))) break;
      if (regions.at(-1) !== place.region) regions.push(place.region);
      if (place.event) reached.add(place.event);
      if (place.miniDay) miniDays.push(place.miniDay);
      assert.equal(place.chevron, false, "the month picker's arrows are no Tab stops");
    }
    assert.deepEqual(regions, ["title bar", "clocks", "toolbar", "welcome card", "grid", "sidebar", "side panel"]);
    assert.deepEqual(miniDays, ["2024-05-08"], "one stop in the month picker: the cursor's day");
    assert.deepEqual([...reached].sort(), ["local:a1", "local:e1"], "every block and bar is reached");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("moves through the month picker's days with the arrow keys and picks one with Enter", async () => {
    const { context, page } = await openApp();
    await page.locator('.mini-day[data-date="2024-05-08"]').focus();
    const focusedDay = () => page.evaluate(() => document.activeElement?.dataset.date);
    const steps = [
      ["ArrowRight", "2024-05-09"],
      ["ArrowDown", "2024-05-16"],
      ["ArrowLeft", "2024-05-15"],
      ["ArrowUp", "2024-05-08"],
      ["End", "2024-05-12"],
      ["Home", "2024-05-06"],
      ["PageDown", "2024-06-06"],
    ];
    for (const [key, date] of steps) {
      await page.keyboard.press(key);
      assert.equal(await focusedDay(), date, key);
    }
    assert.equal(await page.locator(".mini-title").textContent(), "Junho de 2024");
    assert.equal(await page.locator('.mini-day[tabindex="0"]').count(), 1);
    await page.keyboard.press("Enter");
    assert.equal(await page.evaluate(() => new Date(window.app.state().cursor).toDateString()), new Date(2024, 5, 6).toDateString());
    await context.close();
  });

  it("selects a focused event block or bar with Enter and shows the focus ring", async () => {
    const { context, page } = await openApp({ events });
    const focusColour = await page.evaluate(() => {
      const probe = document.createElement("div");
      probe.style.color = "var(--focus)";
      document.body.append(probe);
      const colour = getComputedStyle(probe).color;
      probe.remove();
      return colour;
    });
    for (const id of ["local:e1", "local:a1"]) {
      // Reached with Tab, as a keyboard user would.
      for (let i = 0; i < 60 && (await focusedPlace(page)).event !== id; i++) await page.keyboard.press("Tab");
      const target = page.locator(`[data-event-id="${id}"]`);
      assert.equal(await target.evaluate((el) => el === document.activeElement), true, `${id} has the focus`);
      const ring = await target.evaluate((el) => ({ style: getComputedStyle(el).outlineStyle, colour: getComputedStyle(el).outlineColor, width: getComputedStyle(el).outlineWidth }));
      assert.deepEqual(ring, { style: "solid", colour: focusColour, width: "2px" });
      await page.keyboard.press("Enter");
      assert.equal(await page.evaluate(() => window.app.state().selectedId), id);
    }
    await context.close();
  });

  it("cancels a creation drag with Escape: the ghost goes and the release opens nothing", async () => {
    const { context, page } = await openApp();
    const column = await page.locator('.tg-col[data-date="2024-05-10"]').boundingBox();
    const x = column.x + column.width / 2;
    const y = (minutes) => column.y + (minutes / 60) * hour;
    await page.mouse.move(x, y(14 * 60 + 40));
    await page.mouse.down();
    await page.mouse.move(x, y(15 * 60 + 50), { steps: 6 });
    assert.equal(await page.locator(".create-ghost").count(), 1);
    await page.keyboard.press("Escape");
    assert.equal(await page.locator(".create-ghost").count(), 0);
    await page.mouse.move(x, y(16 * 60), { steps: 2 });
    assert.equal(await page.locator(".create-ghost").count(), 0, "moving on draws no ghost again");
    await page.mouse.up();
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.app.state().editor), null);
    assert.equal(await page.locator(".ed-modal").count(), 0);

    // The next press works as before: a click opens a draft at its half hour.
    await page.mouse.click(x, y(14 * 60 + 40));
    const editor = await page.evaluate(() => window.app.state().editor);
    assert.deepEqual([editor.start, editor.end], [at(10, 14, 30), at(10, 15, 30)]);
    await context.close();
  });
});
