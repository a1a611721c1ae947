// Quick add in Chromium, outside the application: the preview while typing, the
// hand-over to the event editor, and an event created with Enter.
// The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/quickadd.test.mjs` from web/.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { at, openCalendarPage, pageSuite } from "./support.mjs";

const atlas = { id: "atlas", name: "Atlas", color: "#2e9e5b", keywords: [], calendars: [], billable: true };

const pages = pageSuite("orvalis-quickadd-", ["app"]);

const openApp = (settings = { projects: [atlas] }) => openCalendarPage(pages.browser, `${pages.origin}/app/`, { settings });

const state = (page) => page.evaluate(() => window.app.state());
const input = (page) => page.locator(".quick-input");
const when = (page) => page.locator(".quick-when").innerText();

describe("quick add", () => {
  it("opens from the toolbar and the q key, and its preview follows typing", async () => {
    const { context, page, errors } = await openApp();
    await page.getByRole("button", { name: "Criação rápida" }).click();
    // The dialog's code loads on this first use.
    await input(page).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains("quick-input")), true);
    assert.equal(await page.locator(".quick-examples code").count(), 3);
    assert.equal(await page.locator(".quick-create").isDisabled(), true);

    await input(page).pressSequentially("Reunião ACME");
    assert.equal(await page.locator(".quick-title").textContent(), "Reunião ACME");
    assert.equal(await page.locator(".quick-nowhen").count(), 1);
    assert.equal(await page.locator(".quick-create").isDisabled(), false);

    await input(page).pressSequentially(" amanhã");
    assert.equal(await when(page), "Quinta-feira, 9 de maio, dia inteiro");
    assert.equal(await page.locator(".quick-nowhen").count(), 0);

    await input(page).pressSequentially(" às 15h 45m @Teams #atl");
    assert.equal(await when(page), "Quinta-feira, 9 de maio, 15:00–15:45\n45 min");
    assert.equal(await page.locator(".quick-location").textContent(), "Teams");
    assert.equal(await page.locator(".quick-project").textContent(), "Atlas");

    await input(page).fill("#atlas 10:30");
    assert.equal(await page.locator(".quick-title.is-missing").textContent(), "Falta o título");
    await page.keyboard.press("Enter");
    assert.equal(await page.locator(".quick-foot .form-error").textContent(), "Indique um título.");

    await page.keyboard.press("Escape");
    assert.equal(await page.locator(".palette.quick").count(), 0);
    await page.locator(".cal-title").click();
    await page.keyboard.press("q");
    assert.equal(await page.locator(".palette.quick").count(), 1);
    assert.equal(await input(page).inputValue(), "", "the key is not typed");
    await page.mouse.click(5, 890);
    assert.equal(await page.locator(".palette.quick").count(), 0, "a press on the backdrop closes it");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("hands the same draft to the event editor with Ctrl+Enter", async () => {
    const { context, page, errors } = await openApp();
    await page.keyboard.press("q");
    await input(page).fill("Reunião ACME amanhã às 15h 45m @Teams #atlas");
    await page.keyboard.press("Control+Enter");
    const { quickOpen, editor } = await state(page);
    assert.equal(quickOpen, false);
    assert.deepEqual(editor, {
      title: "Reunião ACME",
      start: at(9, 15),
      end: at(9, 15, 45),
      allDay: false,
      target: "local",
      location: "Teams",
      description: "",
      attendees: "",
      addMeeting: false,
      reminder: null,
      projectId: "atlas",
    });
    await page.waitForSelector(".ed-modal");
    assert.equal(await page.locator('.ed-modal input[name="title"]').inputValue(), "Reunião ACME");
    assert.equal(await page.locator('.ed-modal input[name="location"]').inputValue(), "Teams");
    assert.equal(await page.locator(".palette.quick").count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("creates one event with Enter, even pressed twice, and shows it in the grid", async () => {
    const { context, page, errors } = await openApp();
    await page.keyboard.press("q");
    await input(page).fill("Almoço amanhã das 13h às 14h30 #atlas");
    // Two presses in one task: the second arrives before the first save has ended.
    await page.evaluate(() => {
      const field = document.querySelector(".quick-input");
      for (let i = 0; i < 2; i++) field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    });
    await page.waitForSelector('.tg-col[data-date="2024-05-09"] [data-event-id]');
    const { localEvents, quickOpen, settings } = await state(page);
    assert.equal(quickOpen, false);
    assert.equal(localEvents.length, 1);
    const [event] = localEvents;
    assert.deepEqual([event.title, event.start, event.end, event.allDay], ["Almoço", at(9, 13), at(9, 14, 30), false]);
    assert.deepEqual(settings.eventProjects, { [`ev:${event.id}`]: "atlas" });
    assert.match(await page.locator(`[data-event-id="${event.id}"]`).innerText(), /Almoço/);
    assert.equal(await page.locator(".toast span").first().textContent(), "Criado: Almoço");
    assert.deepEqual(errors, []);
    await context.close();
  });
});
