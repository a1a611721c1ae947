// The command palette, the window shortcuts, the bookmarks page and the notes page
// in Chromium over a fake host. The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/palette.test.mjs` from web/.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { installFakeHost } from "./fakeHost.mjs";
import { at, localEvent, now, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-palette-", ["app"]);

const atlas = { id: "atlas", name: "Atlas", color: "#2e9e5b", keywords: [], calendars: [], billable: true };

async function openApp(documents = {}) {
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  await installFakeHost(context, {
    documents: { "settings.json": JSON.stringify({ projects: [atlas] }), ...documents },
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(now);
  await page.goto(`${pages.origin}/app/`);
  await page.waitForSelector(".tg-col");
  return { context, page, errors };
}

const state = (page) => page.evaluate(() => window.app.state());
const palette = (page) => page.locator(".cmd-palette");
const toastAction = (page, label) => page.locator(".toast").getByRole("button", { name: label });
const bookmark = (id, over = {}) => ({ id, projectId: "atlas", title: id, url: `https://${id}.acme.pt/`, created: at(1, 9), ...over });

describe("window shortcuts", () => {
  it("Ctrl+R and F5 reload nothing, also with the editor open; q and n act only outside fields and dialogs", async () => {
    const { context, page, errors } = await openApp();
    await page.evaluate(() => (window.notReloaded = true));
    await page.locator(".cal-title").click();
    await page.keyboard.press("n");
    await page.waitForSelector(".ed-modal");
    await page.keyboard.press("Control+r");
    await page.keyboard.press("F5");
    await page.keyboard.press("Control+p");
    assert.equal(await page.evaluate(() => window.notReloaded), true);
    assert.notEqual((await state(page)).editor, null, "the editor stays open");

    await page.locator('.ed-modal input[name="title"]').click();
    await page.keyboard.press("q");
    assert.equal(await page.locator('.ed-modal input[name="title"]').inputValue(), "q");
    assert.equal((await state(page)).quickOpen, false);
    await page.keyboard.press("Control+k");
    assert.equal((await state(page)).searchOpen, true, "Ctrl K works inside a dialog");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("typing n in a note types it and opens nothing", async () => {
    const { context, page } = await openApp({ "notes.json": JSON.stringify({ gone: "texto" }) });
    await page.getByRole("button", { name: "Notas", exact: true }).click();
    await page.getByRole("button", { name: "Editar" }).click();
    await page.keyboard.press("End");
    await page.keyboard.type("n");
    assert.equal(await page.locator(".note-editor").inputValue(), "texton");
    assert.equal((await state(page)).editor, null);
    await context.close();
  });

  it("keeps the browser's context menu for fields only", async () => {
    const { context, page } = await openApp();
    const prevented = (selector) =>
      page.evaluate((sel) => {
        const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
        document.querySelector(sel).dispatchEvent(event);
        return event.defaultPrevented;
      }, selector);
    assert.equal(await prevented(".tg-col"), true);
    await page.keyboard.press("/");
    await palette(page).waitFor();
    assert.equal(await prevented(".cmd-palette input"), false);
    await context.close();
  });
});

describe("command palette", () => {
  it("stops Arrow Down at the last item, does nothing on Enter with no results, and runs an event", async () => {
    const events = [localEvent("Revisão Atlas", at(9, 15), at(9, 16))];
    const { context, page, errors } = await openApp({ "local-events.json": JSON.stringify(events) });
    await page.locator(".cal-title").click();
    await page.keyboard.press("/");
    const input = palette(page).locator("input");
    assert.equal(await input.inputValue(), "", "the slash is not typed");
    assert.equal(await page.evaluate(() => document.activeElement?.classList.contains("palette-input")), true);
    await input.fill("tema");
    for (let i = 0; i < 6; i++) await page.keyboard.press("ArrowDown");
    assert.equal(await palette(page).locator(".palette-item.is-active").innerText(), "Tema: Sistema");
    await page.keyboard.press("ArrowUp");
    assert.equal(await palette(page).locator(".palette-item.is-active").innerText(), "Tema: Escuro");

    await input.fill("zzzz");
    assert.equal(await palette(page).locator(".palette-none").innerText(), 'Sem resultados para "zzzz".');
    await page.keyboard.press("Enter");
    assert.equal((await state(page)).searchOpen, true);

    await input.fill("revisao");
    assert.equal(await palette(page).locator(".palette-heading").first().innerText(), "EVENTOS");
    await page.keyboard.press("Enter");
    const after = await state(page);
    assert.equal(after.searchOpen, false);
    assert.equal(after.selectedId, "local:Revisão Atlas");

    await page.keyboard.press("Control+k");
    assert.equal(await palette(page).locator("input").inputValue(), "", "the text starts empty on each opening");
    await page.keyboard.press("Escape");
    assert.equal(await palette(page).count(), 0);
    await page.keyboard.press("?");
    await page.locator(".help-dialog").waitFor();
    assert.equal(await page.locator(".help-dialog h4").first().innerText(), "Em qualquer aplicação");
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("bookmarks page", () => {
  it("undoes a deletion, refuses a script link and keeps a collapsed group after a reload", async () => {
    const list = [bookmark("wiki", { group: "Docs" }), bookmark("jira", { group: "Docs" }), bookmark("portal")];
    const { context, page, errors } = await openApp({ "bookmarks.json": JSON.stringify(list) });
    await page.getByRole("button", { name: "Marcadores", exact: true }).click();
    await page.locator(".bm-row", { hasText: "portal" }).hover();
    await page.locator(".bm-row", { hasText: "portal" }).getByRole("button", { name: "Remover" }).click();
    assert.deepEqual((await state(page)).bookmarks.map((b) => b.id), ["wiki", "jira"]);
    await toastAction(page, "Anular").click();
    assert.deepEqual((await state(page)).bookmarks.map((b) => b.id), ["wiki", "jira", "portal"]);

    await page.getByRole("button", { name: "Novo marcador" }).click();
    await page.locator('.bm-form input[name="url"]').fill("javascript:alert(1)");
    await page.keyboard.press("Enter");
    assert.equal(await page.locator(".bm-form").count(), 1, "a refused save keeps the form open");
    assert.match(await page.locator(".toast.error").innerText(), /Endereço inválido/);
    await page.keyboard.press("Escape");

    await page.locator(".bm-group-toggle", { hasText: "Docs" }).click();
    assert.equal(await page.locator(".bm-row", { hasText: "wiki" }).count(), 0);
    await page.reload();
    await page.waitForSelector(".tg-col");
    await page.getByRole("button", { name: "Marcadores", exact: true }).click();
    await page.locator(".bm-group-toggle", { hasText: "Docs" }).waitFor();
    assert.equal(await page.locator(".bm-row", { hasText: "wiki" }).count(), 0, "still collapsed");
    assert.equal(await page.locator(".bm-row", { hasText: "portal" }).count(), 1);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("notes page", () => {
  it("undoes a deletion with the record back and a new updated", async () => {
    const record = { title: "Revisão", start: at(2, 9), end: at(2, 10), allDay: false, sourceId: "local", projectId: "atlas", attendees: [], updated: 1000 };
    const { context, page, errors } = await openApp({
      "notes.json": JSON.stringify({ gone: "decisões" }),
      "notes-meta.json": JSON.stringify({ gone: record }),
    });
    await page.getByRole("button", { name: "Notas", exact: true }).click();
    assert.equal(await page.locator(".note-card h2").innerText(), "Revisão");
    assert.equal(await page.locator(".note-card .note-when").innerText(), "Quinta-feira, 2 de maio de 2024, 09:00–10:00");
    await page.getByRole("button", { name: "Eliminar nota" }).click();
    assert.deepEqual((await state(page)).notes, {});
    assert.equal(await page.locator(".notes-empty strong").innerText(), "Ainda não há notas");
    await toastAction(page, "Anular").click();
    const after = await state(page);
    assert.equal(after.notes.gone, "decisões");
    assert.equal(after.noteMeta.gone.title, "Revisão");
    assert.equal(after.noteMeta.gone.updated, now.getTime());
    await page.evaluate(() => window.app.flushSaves());
    const stored = await page.evaluate(() => JSON.parse(window.fakeHost.docs["notes-meta.json"]));
    assert.equal(stored.gone.updated, now.getTime());
    assert.deepEqual(errors, []);
    await context.close();
  });
});
