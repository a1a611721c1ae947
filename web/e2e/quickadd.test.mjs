// Quick add in Chromium, outside the application: the preview while typing, the
// hand-over to the event editor, and an event created with Enter.
// The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/quickadd.test.mjs` from web/.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buildTestPage, launchBrowser, listenLocal, serve } from "./support.mjs";

const now = new Date("2024-05-08T10:00:00+01:00");
const at = (day, hours, minutes = 0) =>
  new Date(`2024-05-${String(day).padStart(2, "0")}T${String(hours).padStart(2, "0")}:${String(minutes).padStart(2, "0")}:00+01:00`).getTime();
const atlas = { id: "atlas", name: "Atlas", color: "#2e9e5b", keywords: [], calendars: [], billable: true };

let built;
let server;
let origin;
let browser;

before(async () => {
  built = await mkdtemp(join(tmpdir(), "orvalis-quickadd-"));
  const app = await buildTestPage("app", join(built, "app"));
  server = serve([["/app/", app]]);
  origin = await listenLocal(server);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await new Promise((ok) => (server ? server.close(ok) : ok()));
  if (built) await rm(built, { recursive: true, force: true });
});

async function openApp(settings = { projects: [atlas] }) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  await context.addInitScript((doc) => {
    if (sessionStorage.getItem("seeded")) return;
    sessionStorage.setItem("seeded", "1");
    localStorage.setItem("orvalis:settings.json", doc);
    localStorage.setItem("orvalis:local-events.json", "[]");
  }, JSON.stringify(settings));
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(now);
  await page.goto(`${origin}/app/`);
  await page.waitForSelector(".tg-col");
  return { context, page, errors };
}

const state = (page) => page.evaluate(() => window.app.state());
const input = (page) => page.locator(".quick-input");
const when = (page) => page.locator(".quick-when").innerText();

describe("quick add", () => {
  it("opens from the toolbar and the q key, and its preview follows typing", async () => {
    const { context, page, errors } = await openApp();
    await page.getByRole("button", { name: "Criação rápida" }).click();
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
