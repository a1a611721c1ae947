// The event editor in Chromium, outside the application: opened from the time
// grid and the toolbar, saved into the local calendar (local storage).
// The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/editor.test.mjs` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { at, localEvent, openCalendarPage, pageSuite } from "./support.mjs";

const hour = 52;

const pages = pageSuite("orvalis-editor-", ["editor-page"]);

const openApp = (documents) => openCalendarPage(pages.browser, `${pages.origin}/editor-page/`, documents);

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("orvalis:local-events.json") ?? "[]"));

/** Waits until local storage holds `count` events and answers them. */
async function waitForStoredCount(page, count) {
  await page.waitForFunction((n) => JSON.parse(localStorage.getItem("orvalis:local-events.json") ?? "[]").length === n, count);
  return stored(page);
}

const dialog = (page) => page.locator(".modal.ed-modal");
const field = (page, name) => dialog(page).locator(`[name="${name}"]`);

/** Drags on empty time of a day column from one minute of the day to another. */
async function dragOnDay(page, date, fromMinute, toMinute) {
  const column = await page.locator(`.tg-col[data-date="${date}"]`).boundingBox();
  const x = column.x + column.width / 2;
  const y = (minutes) => column.y + (minutes / 60) * hour;
  await page.mouse.move(x, y(fromMinute));
  await page.mouse.down();
  await page.mouse.move(x, (y(fromMinute) + y(toMinute)) / 2, { steps: 4 });
  await page.mouse.move(x, y(toMinute), { steps: 4 });
  await page.mouse.up();
  await dialog(page).waitFor();
}

/** Opens the editor from the toolbar's new-event button. */
async function openNew(page) {
  await page.locator(".cal-toolbar").getByRole("button", { name: "Novo evento" }).click();
  await dialog(page).waitFor();
}

describe("the event editor", () => {
  it("opens from a drag on empty time with its times, saves into the grid, and keeps the event after a reload", async () => {
    const { context, page, errors } = await openApp();
    // 14:40 to 15:50 on Friday: the ghost snaps to 14:45–15:45.
    await dragOnDay(page, "2024-05-10", 14 * 60 + 40, 15 * 60 + 50);
    assert.equal(await dialog(page).locator(".modal-head h3").textContent(), "Novo evento");
    assert.deepEqual(
      [await field(page, "date").inputValue(), await field(page, "start").inputValue(), await field(page, "end").inputValue()],
      ["2024-05-10", "14:45", "15:45"],
    );
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("name")), "title", "the title has the focus");

    await page.keyboard.type("Planeamento");
    await dialog(page).getByRole("button", { name: "Guardar evento" }).click();
    await dialog(page).waitFor({ state: "detached" });
    assert.equal(await page.locator(".toast span").first().textContent(), "Evento guardado");
    const [event] = await waitForStoredCount(page, 1);
    assert.deepEqual([event.title, event.start, event.end, event.allDay], ["Planeamento", at(10, 14, 45), at(10, 15, 45), false]);
    const block = page.locator(`.tg-col[data-date="2024-05-10"] [data-event-id="${event.id}"]`);
    assert.equal(await block.locator(".ev-title").textContent(), "Planeamento");

    await page.reload();
    await page.waitForSelector(`.tg-col[data-date="2024-05-10"] [data-event-id="${event.id}"]`);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("refuses a weekly rule whose days were all switched off", async () => {
    const { context, page } = await openApp();
    await openNew(page);
    await field(page, "title").fill("Ginásio");
    await dialog(page).locator(".ed-repeat select").selectOption({ label: "Semanalmente" });
    // The draft starts today, a Wednesday: its chip is the one switched on.
    const on = dialog(page).locator('.ed-days .chip[aria-pressed="true"]');
    assert.deepEqual(await on.evaluateAll((chips) => chips.map((chip) => chip.dataset.day)), ["3"]);
    await on.click();
    assert.equal(await on.count(), 0);
    await dialog(page).getByRole("button", { name: "Guardar evento" }).click();
    assert.equal(await dialog(page).locator(".ed-error").textContent(), "Escolha pelo menos um dia da semana");
    await page.waitForTimeout(300);
    assert.deepEqual(await stored(page), []);

    await dialog(page).locator('.ed-days .chip[data-day="1"]').click();
    await dialog(page).getByRole("button", { name: "Guardar evento" }).click();
    const [event] = await waitForStoredCount(page, 1);
    assert.deepEqual(event.rrule, { freq: "weekly", interval: 1, byDay: [1] });
    await context.close();
  });

  it("shows the times in another zone and keeps the instants", async () => {
    const { context, page } = await openApp();
    await dragOnDay(page, "2024-05-10", 14 * 60 + 40, 15 * 60 + 50);
    const zone = field(page, "zone");
    assert.deepEqual(await zone.locator("option").allTextContents(), ["Lisboa (aqui)", "Londres", "Nova Iorque", "São Paulo"]);
    await zone.selectOption({ label: "Nova Iorque" });
    assert.deepEqual(
      [await field(page, "date").inputValue(), await field(page, "start").inputValue(), await field(page, "end").inputValue()],
      ["2024-05-10", "09:45", "10:45"],
    );
    const hint = dialog(page).locator(".field-hint").filter({ hasText: "Na sua hora" });
    assert.equal(await hint.textContent(), "Na sua hora: 14:45–15:45 (Lisboa)");

    // 10:00 in New York is 15:00 in Lisbon; the length stays.
    await field(page, "start").fill("10:00");
    assert.equal(await hint.textContent(), "Na sua hora: 15:00–16:00 (Lisboa)");
    await zone.selectOption({ label: "Lisboa (aqui)" });
    assert.equal(await field(page, "start").inputValue(), "15:00");
    assert.equal(await hint.count(), 0);

    await field(page, "title").fill("Chamada");
    await dialog(page).getByRole("button", { name: "Guardar evento" }).click();
    const [event] = await waitForStoredCount(page, 1);
    assert.deepEqual([event.start, event.end], [at(10, 15), at(10, 16)]);
    await context.close();
  });

  it("saves on Enter in the title, and takes Enter in the description as a new line", async () => {
    const { context, page } = await openApp();
    await openNew(page);
    await page.keyboard.type("Revisão");
    await field(page, "description").click();
    await page.keyboard.type("linha 1");
    await page.keyboard.press("Enter");
    await page.keyboard.type("linha 2");
    assert.equal(await dialog(page).count(), 1, "Enter in the description does not save");
    assert.equal(await field(page, "description").inputValue(), "linha 1\nlinha 2");
    await page.waitForTimeout(300);
    assert.deepEqual(await stored(page), []);

    await field(page, "title").press("Enter");
    await dialog(page).waitFor({ state: "detached" });
    const [event] = await waitForStoredCount(page, 1);
    assert.deepEqual([event.title, event.description], ["Revisão", "linha 1\nlinha 2"]);
    await context.close();
  });

  it("creates one event from a double click on save, and the second click opens nothing", async () => {
    const { context, page } = await openApp();
    await openNew(page);
    await page.keyboard.type("Uma vez");
    await dialog(page).getByRole("button", { name: "Guardar evento" }).dblclick();
    await page.waitForTimeout(300);
    assert.equal(await dialog(page).count(), 0, "the second click opens nothing on the grid under the dialog");
    assert.equal(await page.evaluate(() => window.editorApp.state().editor), null);
    // Two clicks inside one task: the second comes before any render of the first.
    await openNew(page);
    await page.keyboard.type("Outra vez");
    await page.evaluate(() => {
      const save = document.querySelector(".ed-save");
      save.click();
      save.click();
    });
    await dialog(page).waitFor({ state: "detached" });
    await page.waitForTimeout(300);
    const events = await stored(page);
    assert.deepEqual(events.map((event) => event.title).sort(), ["Outra vez", "Uma vez"]);
    await context.close();
  });

  it("edits a stored event in place", async () => {
    const { context, page } = await openApp({ events: [localEvent("e1", at(8, 14), at(8, 15))] });
    await page.evaluate(() => window.editorApp.edit("local:e1"));
    await dialog(page).waitFor();
    assert.equal(await dialog(page).locator(".modal-head h3").textContent(), "Editar evento");
    assert.equal(await field(page, "calendar").isDisabled(), true);
    assert.equal(await field(page, "title").inputValue(), "e1");
    await field(page, "title").fill("Reunião de equipa");
    // 08:00 is not after the 14:00 start: the event ends at 08:00 the next day.
    await field(page, "end").fill("08:00");
    await dialog(page).getByRole("button", { name: "Guardar evento" }).click();
    await dialog(page).waitFor({ state: "detached" });
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("orvalis:local-events.json"))[0].title === "Reunião de equipa");
    const events = await stored(page);
    assert.deepEqual(
      events.map((event) => [event.id, event.start, event.end]),
      [["local:e1", at(8, 14), at(9, 8)]],
    );
    await context.close();
  });
});
