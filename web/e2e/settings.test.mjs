// The settings pages in Chromium over a fake host: start with Windows, global
// shortcuts, switching a source, the sync range and the exports.
// The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/settings.test.mjs` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { installFakeHost } from "./fakeHost.mjs";
import { now, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-settings-", ["settings-page"]);

const icsSource = { id: "ics-abc", kind: "ics", name: "Equipa", color: "#0F8B8D", enabled: false, url: "https://example.org/equipa.ics" };

async function openSettings({ settings = {}, tab = "general", handlers = {} } = {}) {
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  await installFakeHost(context, { documents: { "settings.json": JSON.stringify(settings) } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(now);
  await page.addInitScript((source) => {
    // Runs after the fake host's own script, which the context installed first.
    for (const [cmd, body] of Object.entries(source)) window.fakeHost.handlers[cmd] = new Function("args", body);
  }, handlers);
  await page.goto(`${pages.origin}/settings-page/`);
  await page.waitForFunction(() => window.settingsApp?.state().loaded === true);
  await page.evaluate((id) => window.settingsApp.setState({ page: "settings", settingsTab: id }), tab);
  await page.locator(".set-layout").waitFor();
  return { context, page, errors };
}

const settingsOf = (page) => page.evaluate(() => window.settingsApp.state().settings);
const calls = (page, cmd) => page.evaluate((name) => window.fakeHost.commands(name), cmd);
const toggle = (page, label) => page.locator(".toggle-row", { hasText: label }).getByRole("switch");

describe("general settings", () => {
  it("keeps start with Windows off when the host refuses it, and shows the host's text", async () => {
    const { context, page } = await openSettings({
      handlers: { get_autostart: "return false;", set_autostart: 'throw "Acesso negado ao registo";' },
    });
    const sw = toggle(page, "Iniciar com o Windows");
    assert.equal(await sw.getAttribute("aria-checked"), "false");
    await sw.click();
    await page.locator(".toast.error", { hasText: "Acesso negado ao registo" }).waitFor();
    assert.equal(await sw.getAttribute("aria-checked"), "false");
    assert.equal((await settingsOf(page)).autostart, false);
    assert.deepEqual(await calls(page, "set_autostart"), [{ enabled: true }]);

    await page.evaluate(() => (window.fakeHost.handlers.set_autostart = () => null));
    await sw.click();
    await page.waitForFunction(() => window.settingsApp.state().settings.autostart === true);
    assert.equal(await sw.getAttribute("aria-checked"), "true");
    await context.close();
  });

  it("shows the switch in the state the host reports when the tab opens", async () => {
    const { context, page } = await openSettings({ settings: { autostart: false }, handlers: { get_autostart: "return true;" } });
    const sw = toggle(page, "Iniciar com o Windows");
    await page.locator(".toggle-row", { hasText: "Iniciar com o Windows" }).locator('[aria-checked="true"]').waitFor();
    assert.equal(await sw.getAttribute("aria-checked"), "true");
    assert.equal((await settingsOf(page)).autostart, false, "the stored value waits for a change");
    await context.close();
  });

  it("keeps global shortcuts on when one is taken, with the host's text in the notice", async () => {
    const { context, page } = await openSettings({
      settings: { globalHotkeys: false },
      handlers: { set_global_hotkeys: 'return args.enabled ? ["Ctrl+Alt+J: em uso"] : [];' },
    });
    const sw = toggle(page, "Atalhos globais");
    await sw.click();
    await page.locator(".toast.error", { hasText: "Atalho em uso por outra aplicação: Ctrl+Alt+J: em uso" }).waitFor();
    assert.equal(await sw.getAttribute("aria-checked"), "true");
    assert.equal((await settingsOf(page)).globalHotkeys, true);
    assert.deepEqual(await calls(page, "set_global_hotkeys"), [{ enabled: true }]);
    await context.close();
  });

  it("toggles working days from Monday to Sunday even when weeks start on Sunday, kept sorted", async () => {
    const { context, page } = await openSettings({ settings: { weekStartsOn: 0, workDays: [1, 2, 3, 4, 5] } });
    const chips = page.locator(".field", { hasText: "Dias de trabalho" }).locator(".chip");
    const labels = await chips.allTextContents();
    assert.equal(labels.length, 7);
    assert.match(labels[0], /^seg/);
    assert.match(labels[6], /^dom/);
    await chips.nth(6).click();
    await chips.nth(2).click();
    await page.waitForFunction(() => window.settingsApp.state().settings.workDays.join() === "0,1,2,4,5");
    await context.close();
  });
});

describe("calendar settings", () => {
  it("synchronises a source switched on about 50 ms later, once, and nothing when switched off", async () => {
    const { context, page } = await openSettings({ tab: "calendars", settings: { sources: [icsSource] } });
    await page.evaluate(() => window.settingsApp.recordSyncs());
    const sw = page.locator(".src-card", { hasText: "Equipa" }).getByRole("switch");
    const clicked = await page.evaluate(() => performance.now());
    await sw.click();
    await page.waitForFunction(() => window.settingsApp.synced.length === 1);
    const [first] = await page.evaluate(() => window.settingsApp.synced);
    assert.equal(first.id, "ics-abc");
    assert.equal(first.forced, true);
    assert.ok(first.at - clicked >= 45, `synchronised ${first.at - clicked} ms after the click`);
    assert.equal(await page.locator(".src-card", { hasText: "Equipa" }).getAttribute("class"), "src-card");
    // The click on the switch does not open the card.
    assert.equal(await page.locator(".src-body").count(), 0);

    await sw.click();
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.settingsApp.synced.length), 1);
    assert.equal((await settingsOf(page)).sources.find((s) => s.id === "ics-abc").enabled, false);
    await context.close();
  });

  it("removes a source only when the confirmation is accepted", async () => {
    const { context, page } = await openSettings({ tab: "calendars", settings: { sources: [{ ...icsSource, enabled: true }] } });
    await page.evaluate(() => window.settingsApp.setState({ eventsBySource: { "ics-abc": [] } }));
    const card = page.locator(".src-card", { hasText: "Equipa" });
    await card.locator(".src-head").click();
    const asked = [];
    page.once("dialog", (dialog) => {
      asked.push(dialog.message());
      void dialog.dismiss();
    });
    await card.getByRole("button", { name: "Remover calendário" }).click();
    assert.deepEqual(asked, ['Remover "Equipa"? Os eventos em cache deste calendário são apagados.']);
    assert.ok((await settingsOf(page)).sources.some((s) => s.id === "ics-abc"));

    page.once("dialog", (dialog) => void dialog.accept());
    await card.getByRole("button", { name: "Remover calendário" }).click();
    await page.waitForFunction(() => !window.settingsApp.state().settings.sources.some((s) => s.id === "ics-abc"));
    assert.equal(await page.evaluate(() => "ics-abc" in window.settingsApp.state().eventsBySource), false);
    assert.equal(await page.locator(".src-card", { hasText: "Equipa" }).count(), 0);
    await context.close();
  });

  it("keeps the typed sync range while storing it by the rules", async () => {
    const { context, page } = await openSettings({ tab: "calendars" });
    const back = page.getByLabel("Dias para trás");
    await back.fill("");
    await back.pressSequentially("30");
    assert.equal(await back.inputValue(), "30");
    assert.equal((await settingsOf(page)).syncPastDays, 30);
    await back.fill("3");
    assert.equal((await settingsOf(page)).syncPastDays, 7);
    assert.equal(await back.inputValue(), "3");
    await back.fill("");
    assert.equal((await settingsOf(page)).syncPastDays, 60);
    await page.getByLabel("Dias para a frente").fill("10");
    assert.equal((await settingsOf(page)).syncFutureDays, 30);
    await context.close();
  });
});

describe("reminder settings", () => {
  it("adds a default reminder from the form, shows dependent switches only under their parent and fires the test reminder", async () => {
    const { context, page } = await openSettings({ tab: "notifications" });
    const field = page.getByPlaceholder("min");
    await field.press("Enter");
    await page.locator(".rem-chip", { hasText: "a começar agora" }).waitFor();
    assert.equal(await field.inputValue(), "");
    await field.fill("10");
    await field.press("Enter");
    assert.equal(await field.inputValue(), "");
    assert.deepEqual(await page.locator(".rem-chip").allTextContents(), ["10 min", "1 min", "a começar agora"]);
    assert.deepEqual((await settingsOf(page)).reminders.defaults, [10, 1, 0]);

    assert.equal(await page.getByText("Som", { exact: true }).count(), 1);
    await toggle(page, "Mostrar notificações do Windows").click();
    assert.equal(await page.getByText("Som", { exact: true }).count(), 0);

    await page.getByRole("button", { name: "Testar lembrete" }).click();
    await page.waitForFunction(() => window.settingsApp.state().activeReminders.some((r) => r.title === "Reunião de teste"));
    await context.close();
  });
});

describe("data and about", () => {
  it("exports the settings without the client secret and reveals the file", async () => {
    const { context, page } = await openSettings({ tab: "about", handlers: { export_file: "return '/home/ana/Transferências/' + args.fileName;" } });
    await page.getByRole("button", { name: "Exportar definições" }).click();
    const toast = page.locator(".toast", { hasText: "Exportado para /home/ana/Transferências/orvalis-definicoes.json" });
    await toast.waitFor();
    const [call] = await calls(page, "export_file");
    assert.equal(call.fileName, "orvalis-definicoes.json");
    assert.deepEqual(JSON.parse(call.content).google, { clientId: "", clientSecret: "" });
    await toast.getByRole("button", { name: "Abrir pasta" }).click();
    await page.waitForFunction(() => window.fakeHost.commands("reveal_path").length === 1);
    await context.close();
  });

  it("shows a failed write of the cleared cache as an error", async () => {
    const { context, page } = await openSettings({
      tab: "about",
      handlers: { store_write: 'if (args.name === "events-cache.json") throw "Disco cheio"; return null;' },
    });
    await page.getByRole("button", { name: "Limpar cache de eventos" }).click();
    await page.locator(".toast.error", { hasText: "Disco cheio" }).waitFor();
    assert.equal(await page.locator(".toast", { hasText: "Cache limpa" }).count(), 0);
    await context.close();
  });
});

describe("clock settings", () => {
  const tokyo = { id: "c-tokyo", label: "Tóquio", tz: "Asia/Tokyo" };

  it("removes a clock with an undo and adds one picked from the zone list", async () => {
    const { context, page, errors } = await openSettings({ settings: { clocks: [tokyo] }, tab: "clocks" });
    await page.getByRole("button", { name: "Remover Tóquio" }).click();
    assert.deepEqual((await settingsOf(page)).clocks, []);
    await page.locator(".toast", { hasText: "Tóquio" }).getByRole("button", { name: "Anular" }).click();
    assert.deepEqual((await settingsOf(page)).clocks, [tokyo]);

    await page.getByPlaceholder("Adicionar fuso horário").fill("new york");
    await page.getByRole("option", { name: /New York/ }).first().click();
    await page.waitForFunction(() => window.settingsApp.state().settings.clocks.length === 2);
    assert.equal((await settingsOf(page)).clocks[1].tz, "America/New_York");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("keeps the weather place when the pick is a zone without coordinates", async () => {
    const { context, page } = await openSettings({ tab: "clocks" });
    const before = (await settingsOf(page)).weather;
    const picker = page.locator(".set-section", { hasText: "Localização da meteorologia" }).locator("input");
    await picker.fill("new york");
    await page.locator(".set-section", { hasText: "Localização da meteorologia" }).getByRole("option", { name: /New York/ }).first().click();
    assert.deepEqual((await settingsOf(page)).weather, before);
    await context.close();
  });
});
