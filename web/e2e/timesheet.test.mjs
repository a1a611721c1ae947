// Project hours in Chromium over a fake host: reassigning an event in an open
// row and the CSV export. The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/timesheet.test.mjs` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { installFakeHost } from "./fakeHost.mjs";
import { at, localEvent, now, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-timesheet-", ["app"]);

const projects = [
  { id: "p1", name: "ACME", client: "Acme SA", color: "#4F6BED", keywords: ["acme"], calendars: [], billable: true, rate: 80 },
  { id: "p2", name: "Beta", color: "#0F8B8D", keywords: ["beta"], calendars: [], billable: false },
];

async function openTimesheet({ settings = {}, events = [] } = {}) {
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  await installFakeHost(context, {
    documents: { "settings.json": JSON.stringify({ projects, ...settings }), "local-events.json": JSON.stringify(events) },
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(now);
  await page.goto(`${pages.origin}/app/`);
  await page.getByRole("button", { name: "Horas por projeto" }).click();
  await page.locator(".ts-table").waitFor();
  return { context, page, errors };
}

const rowNames = (page) => page.locator(".ts-row .ts-project").allTextContents();
const row = (page, name) => page.locator(".ts-row", { has: page.locator(".ts-project", { hasText: name }) });

describe("project hours", () => {
  it("moves an event between rows when it is reassigned in an open row, which stays open", async () => {
    const { context, page, errors } = await openTimesheet({
      events: [localEvent("acme-1", at(7, 9), at(7, 10), { title: "ACME revisão" }), localEvent("acme-2", at(8, 14), at(8, 16), { title: "ACME plano" })],
    });
    assert.deepEqual(await rowNames(page), ["ACME", "Beta"]);
    assert.equal(await page.locator(".ts-period").textContent(), "Semana 19: 6–12 mai 2024");
    assert.equal(await row(page, "ACME").locator(".ts-total").textContent(), "3,0");

    await row(page, "ACME").click();
    const lines = page.locator(".ts-event");
    assert.equal(await lines.count(), 2);
    const select = lines.filter({ hasText: "ACME revisão" }).locator("select");
    await select.click();
    assert.equal(await lines.count(), 2, "a click on the select leaves the row open");
    await select.selectOption("p2");

    await page.waitForFunction(() => document.querySelectorAll(".ts-event").length === 1);
    assert.equal(await row(page, "ACME").locator(".ts-total").textContent(), "2,0");
    assert.equal(await row(page, "Beta").locator(".ts-total").textContent(), "1,0");
    // Now "Sem projeto": an explicit choice that beats the keyword.
    await lines.first().locator("select").selectOption("");
    await row(page, "Sem projeto").waitFor();
    assert.deepEqual(await rowNames(page), ["Beta", "ACME", "Sem projeto"]);
    const assignments = await page.evaluate(() => window.app.state().settings.eventProjects);
    assert.deepEqual(assignments, { "ev:local:acme-1": "p2", "ev:local:acme-2": "" });
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("exports the period as CSV and offers to show the file", async () => {
    const { context, page } = await openTimesheet({ events: [localEvent("acme-1", at(7, 9), at(7, 10, 20), { title: "ACME; revisão" })] });
    await page.evaluate(() => {
      window.fakeHost.handlers.export_file = ({ fileName }) => `/home/ana/Transferências/${fileName}`;
    });
    await page.getByRole("button", { name: "Exportar CSV" }).click();
    const toast = page.locator(".toast", { hasText: "Exportado para /home/ana/Transferências/orvalis-horas-2024-05-06.csv" });
    await toast.waitFor();
    const [call] = await page.evaluate(() => window.fakeHost.commands("export_file"));
    assert.equal(call.fileName, "orvalis-horas-2024-05-06.csv");
    assert.equal(
      call.content,
      'Data;Início;Fim;Horas;Projeto;Cliente;Faturável;Título;Calendário\r\n2024-05-07;09:00;10:20;"1,33";ACME;Acme SA;Sim;"ACME; revisão";Pessoal',
    );
    await toast.getByRole("button", { name: "Abrir pasta" }).click();
    await page.waitForFunction(() => window.fakeHost.commands("reveal_path").length === 1);
    assert.deepEqual(await page.evaluate(() => window.fakeHost.commands("reveal_path")), [
      { path: "/home/ana/Transferências/orvalis-horas-2024-05-06.csv" },
    ]);

    await page.evaluate(() => {
      window.fakeHost.handlers.export_file = () => {
        throw "Sem espaço no disco";
      };
    });
    await page.getByRole("button", { name: "Exportar CSV" }).click();
    await page.locator(".toast.error", { hasText: "Sem espaço no disco" }).waitFor();
    await context.close();
  });

  it("offers to create a project when there is none", async () => {
    const { context, page } = await openTimesheet({ settings: { projects: [] } });
    await page.getByRole("button", { name: "Criar projeto" }).click();
    const state = await page.evaluate(() => ({ page: window.app.state().page, tab: window.app.state().settingsTab }));
    assert.deepEqual(state, { page: "settings", tab: "projects" });
    await context.close();
  });
});
