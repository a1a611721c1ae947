// The calendar page and the UI kit in Chromium, outside the application: local
// events seeded in local storage, moved, resized and created with the mouse.
// The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { at, dist, localEvent, openCalendarPage, pageSuite } from "./support.mjs";

const hour = 52;

const pages = pageSuite("orvalis-calendar-", ["app", "kit"], [["/", dist]]);

/** Opens the app page with these store documents (only on the first load of the context). */
const openApp = ({ path = "/app/", ...documents } = {}) => openCalendarPage(pages.browser, pages.origin + path, documents);

const storedLocal = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("orvalis:local-events.json") ?? "[]"));

async function waitForStored(page, id, check) {
  await page.waitForFunction(
    ([eventId, source]) => {
      const list = JSON.parse(localStorage.getItem("orvalis:local-events.json") ?? "[]");
      const event = list.find((e) => e.id === eventId);
      return event !== undefined && new Function("e", `return ${source}`)(event);
    },
    [id, check],
  );
}

/** Drags with the primary button from a point by (dx, dy) in small steps. */
async function drag(page, from, dx, dy, { beforeRelease } = {}) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx / 2, from.y + dy / 2, { steps: 4 });
  await page.mouse.move(from.x + dx, from.y + dy, { steps: 4 });
  if (beforeRelease) await beforeRelease();
  await page.mouse.up();
}

async function centre(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
}

const columnOf = (page, id) =>
  page.evaluate((eventId) => document.querySelector(`[data-event-id="${eventId}"]`)?.closest(".tg-col")?.getAttribute("data-date") ?? null, id);

describe("the calendar page", () => {
  it("moves an event with the mouse, saves it, and keeps it after a reload", async () => {
    const { context, page, errors } = await openApp({ events: [localEvent("e1", at(8, 14), at(8, 15))] });
    const block = '[data-event-id="local:e1"]';
    const from = await centre(page, block);
    const column = await page.locator('.tg-col[data-date="2024-05-09"]').boundingBox();
    await drag(page, from, column.x - from.box.x, hour);
    await waitForStored(page, "local:e1", `e.start === ${at(9, 15)} && e.end === ${at(9, 16)}`);
    assert.equal(await page.locator(".toast span").first().textContent(), "Evento movido para 15:00–16:00");
    assert.equal(await page.locator(".toast .toast-action").textContent(), "Anular");
    assert.equal(await page.evaluate(() => window.app.state().selectedId), null, "the release after a drag selects nothing");

    await page.reload();
    await page.waitForSelector(block);
    assert.equal(await columnOf(page, "local:e1"), "2024-05-09");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("does not move an event pressed and moved by 4 px; a click selects it", async () => {
    const { context, page } = await openApp({ events: [localEvent("e1", at(8, 14), at(8, 15))] });
    const from = await centre(page, '[data-event-id="local:e1"]');
    await drag(page, from, 0, 4);
    await page.waitForTimeout(400);
    const [event] = await storedLocal(page);
    assert.equal(event.start, at(8, 14));
    assert.equal(await page.evaluate(() => window.app.state().selectedId), "local:e1");
    assert.match(await page.locator('[data-event-id="local:e1"]').getAttribute("class"), /is-selected/);
    await context.close();
  });

  it("does not select the block on which a drag is released", async () => {
    const { context, page } = await openApp({ events: [localEvent("e1", at(8, 14), at(8, 15))] });
    const from = await centre(page, '[data-event-id="local:e1"]');
    // 8 px, about 9 minutes: still over the block itself when released.
    await drag(page, from, 0, 8);
    await waitForStored(page, "local:e1", `e.start === ${at(8, 14, 15)}`);
    assert.equal(await page.evaluate(() => window.app.state().selectedId), null);
    await context.close();
  });

  it("resizes an event by its bottom strip", async () => {
    const { context, page } = await openApp({ events: [localEvent("e1", at(8, 14), at(8, 15))] });
    const strip = await centre(page, '[data-event-id="local:e1"] .ev-resize');
    await drag(page, strip, 0, hour * 1.5);
    await waitForStored(page, "local:e1", `e.start === ${at(8, 14)} && e.end === ${at(8, 16, 30)}`);
    await context.close();
  });

  it("cancels a drag with Escape", async () => {
    const { context, page } = await openApp({ events: [localEvent("e1", at(8, 14), at(8, 15))] });
    const from = await centre(page, '[data-event-id="local:e1"]');
    await drag(page, from, 0, hour * 2, {
      beforeRelease: async () => {
        assert.equal(await page.locator(".drag-preview").count(), 1);
        await page.keyboard.press("Escape");
        assert.equal(await page.locator(".drag-preview").count(), 0);
      },
    });
    await page.waitForTimeout(400);
    const [event] = await storedLocal(page);
    assert.deepEqual([event.start, event.end], [at(8, 14), at(8, 15)]);
    assert.equal(await page.locator(".toast").count(), 0);
    await context.close();
  });

  it("puts the draft of a drag on empty time, and of a click, into the editor", async () => {
    const { context, page } = await openApp();
    const column = await page.locator('.tg-col[data-date="2024-05-10"]').boundingBox();
    const y = (minutes) => column.y + (minutes / 60) * hour;
    const x = column.x + column.width / 2;
    // 14:40 to 15:50 on Friday: the ghost snaps to 14:45–15:45.
    await drag(page, { x, y: y(14 * 60 + 40) }, 0, y(15 * 60 + 50) - y(14 * 60 + 40), {
      beforeRelease: async () => assert.equal(await page.locator(".create-ghost").textContent(), "14:45–15:45"),
    });
    let editor = await page.evaluate(() => window.app.state().editor);
    assert.deepEqual(
      { start: editor.start, end: editor.end, allDay: editor.allDay, target: editor.target, title: editor.title },
      { start: at(10, 14, 45), end: at(10, 15, 45), allDay: false, target: "local", title: "" },
    );

    // The editor covers the grid: close it before the click.
    await page.keyboard.press("Escape");
    await page.mouse.click(x, y(14 * 60 + 40));
    editor = await page.evaluate(() => window.app.state().editor);
    assert.deepEqual([editor.start, editor.end], [at(10, 14, 30), at(10, 15, 30)]);
    await context.close();
  });

  it("shows the four newest of five notices", async () => {
    const { context, page } = await openApp();
    await page.evaluate(() => ["1", "2", "3", "4", "5"].forEach((n) => window.app.pushToast(`aviso ${n}`)));
    assert.deepEqual(await page.locator(".toast").allTextContents(), ["aviso 2", "aviso 3", "aviso 4", "aviso 5"]);
    await context.close();
  });

  it("highlights Monday to Friday in the month picker for the work week when weeks start on Sunday", async () => {
    const { context, page } = await openApp({ settings: { weekStartsOn: 0, view: "workweek" } });
    const weekdays = ["2024-05-06", "2024-05-07", "2024-05-08", "2024-05-09", "2024-05-10"];
    assert.deepEqual(await page.locator(".mini-day.is-shown").evaluateAll((els) => els.map((e) => e.dataset.date)), weekdays);
    assert.deepEqual(await page.locator(".tg-day-head").evaluateAll((els) => els.map((e) => e.dataset.date)), weekdays);
    assert.equal(await page.locator(".week-badge").textContent(), "S19");
    await context.close();
  });

  it("brings the month picker back to the cursor's month only when the cursor moves", async () => {
    const { context, page } = await openApp();
    const title = () => page.locator(".mini-title").textContent();
    await page.locator(".mini-head button").nth(1).click();
    assert.equal(await title(), "Junho de 2024");
    await page.getByRole("button", { name: "Hoje", exact: true }).click();
    assert.equal(await title(), "Junho de 2024", "today again leaves the browsed month");
    await page.locator(".cal-toolbar").getByRole("button", { name: "Seguinte" }).click();
    assert.equal(await title(), "Maio de 2024");
    await context.close();
  });

  it("draws no window buttons outside the program and marks the title bar as a drag region", async () => {
    const { context, page, errors } = await openApp({ path: "/" });
    assert.equal(await page.locator(".tb-win").count(), 0);
    assert.equal(await page.locator(".titlebar[data-drag-region] .tb-brand[data-drag-region]").count(), 1);
    assert.equal(await page.evaluate(() => document.documentElement.lang), "pt-PT");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("follows the theme setting and the system preference on the root element", async () => {
    const { context, page } = await openApp({ colorScheme: "dark" });
    const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
    assert.equal(await theme(), "dark");
    await page.emulateMedia({ colorScheme: "light" });
    await page.waitForFunction(() => document.documentElement.dataset.theme === "light");
    await page.getByRole("button", { name: /^Tema: Sistema/ }).click();
    assert.equal(await theme(), "light");
    await page.getByRole("button", { name: /^Tema: Claro/ }).click();
    assert.equal(await theme(), "dark");
    await context.close();
  });
});

describe("the day forecast", () => {
  it("shows the icon and the rounded maximum of a day with a forecast, in the grid heading and the month cell", async () => {
    const { context, page, errors } = await openApp();
    const daily = [{ date: "2024-05-08", code: 61, max: 21.6, min: 12.4, precip: 80, sunrise: "06:30", sunset: "20:40" }];
    await page.evaluate((days) => window.app.setState({ weather: { fetchedAt: 0, place: "Lisboa", current: { temp: 18, feels: 17, code: 61, isDay: true, wind: 10, humidity: 70 }, daily: days, hourly: [] } }), daily);
    const head = page.locator('.tg-day-head[data-date="2024-05-08"] .day-forecast');
    await head.waitFor();
    assert.equal(await head.textContent(), "22°");
    assert.equal(await head.getAttribute("title"), "12° / 22°");
    assert.equal(await page.locator(".tg-day-head .day-forecast").count(), 1, "days without a forecast show none");
    await page.getByRole("tab", { name: "Mês", exact: true }).click();
    const cell = page.locator('.month-cell[data-date="2024-05-08"] .day-forecast');
    await cell.waitFor();
    assert.equal(await cell.textContent(), "22°");
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("the UI kit", () => {
  async function openKit() {
    const context = await pages.browser.newContext();
    const page = await context.newPage();
    await page.goto(`${pages.origin}/kit/`);
    await page.waitForSelector(".modal");
    return { context, page };
  }

  it("closes only the topmost overlay on Escape and keeps Escape from the window while one is open", async () => {
    const { context, page } = await openKit();
    await page.getByRole("button", { name: "more" }).click();
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Copy");
    await page.keyboard.press("Escape");
    assert.equal(await page.locator(".menu").count(), 0);
    assert.equal(await page.locator(".modal").count(), 1, "the dialog stays");
    await page.keyboard.press("Escape");
    assert.equal(await page.locator(".modal").count(), 0);
    assert.equal(await page.evaluate(() => window.kit.windowEscapes), 0);
    await page.keyboard.press("Escape");
    assert.equal(await page.evaluate(() => window.kit.windowEscapes), 1);
    await context.close();
  });

  it("focuses the first field, not the close button, and closes on a press on the backdrop only", async () => {
    const { context, page } = await openKit();
    assert.equal(await page.evaluate(() => document.activeElement?.id), "first");
    await page.mouse.click(5, 5);
    assert.equal(await page.locator(".modal").count(), 0);
    await page.locator("#reopen").click();
    await page.locator(".modal-body").click();
    assert.equal(await page.locator(".modal").count(), 1);
    await context.close();
  });

  it("runs a chosen item after closing the menu, and draws nothing for a menu of empty items", async () => {
    const { context, page } = await openKit();
    assert.equal(await page.locator("#empty-menu *").count(), 0);
    await page.getByRole("button", { name: "more" }).click();
    assert.equal(await page.getByRole("menuitem").count(), 2);
    await page.getByRole("menuitem", { name: "Copy" }).click();
    assert.equal(await page.locator(".menu").count(), 0);
    assert.deepEqual(await page.evaluate(() => window.kit.chosen), ["copy"]);
    await page.getByRole("button", { name: "more" }).click();
    await page.locator("#first").click();
    assert.equal(await page.locator(".menu").count(), 0, "a press outside closes it");
    await context.close();
  });
});
