// The add-calendar dialog in Chromium with a fake host written to the bridge
// contract: links checked by scheme, duplicates refused, the holiday countries
// when their request fails, and the account sign-in with its cancellation.
// Run with `node --test e2e/addcalendar.test.mjs` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { installFakeHost } from "./fakeHost.mjs";
import { now, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-addcal-", ["app"]);

// Over the shared fake host: every public request fails, and each sign-in is held
// until it is cancelled (or, once `fakeHost.oauthAnswer` is set, answered).
function holdSignIns() {
  let pending = null;
  Object.assign(window.fakeHost.handlers, {
    set_global_hotkeys: () => [],
    http_fetch: () => ({ status: 503, body: "", contentType: null }),
    oauth_connect: () => window.fakeHost.oauthAnswer ?? new Promise((_ok, fail) => (pending = fail)),
    oauth_cancel: () => {
      pending?.("Ligação cancelada");
      pending = null;
      return null;
    },
  });
}

async function openApp() {
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  await installFakeHost(context);
  await context.addInitScript(holdSignIns);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(now);
  await page.goto(`${pages.origin}/app/`);
  await page.waitForSelector(".cal-list");
  return { context, page, errors };
}

const calls = (page, cmd) => page.evaluate((name) => window.fakeHost.calls.filter((c) => c.cmd === name), cmd);
const sources = (page) => page.evaluate(() => window.app.state().settings.sources);
const dialog = (page) => page.locator(".add-modal");
const formError = (page) => page.locator(".add-modal .form-error");

async function choose(page, kind) {
  await page.getByRole("button", { name: "Adicionar calendário" }).first().click();
  await dialog(page).locator(`.add-option[data-kind="${kind}"]`).click();
}

async function writtenSettings(page) {
  await page.evaluate(() => window.app.flushSaves());
  return page.evaluate(() => window.fakeHost.docs["settings.json"] ?? "");
}

describe("synchronisation from the shell", () => {
  it("syncs from the title bar, Ctrl+R and a source switched back on; the welcome card opens the dialog or goes away", async () => {
    const { context, page, errors } = await openApp();
    const holidayFetches = async () => (await calls(page, "http_fetch")).filter((c) => c.args.req.url.includes("/PublicHolidays/")).length;
    await page.waitForFunction(() => window.app.state().sync["hol-PT"]?.state === "error");
    const sync = page.locator(".tb-sync");
    assert.equal(await sync.getAttribute("aria-label"), "Sincronizar agora");
    const before = await holidayFetches();
    await sync.click();
    await page.locator(".toast.error span", { hasText: "Feriados (PT): HTTP 503" }).first().waitFor();
    assert.ok((await holidayFetches()) > before);

    const afterButton = await holidayFetches();
    await page.locator(".cal-title").click();
    await page.keyboard.press("Control+r");
    await page.waitForFunction((n) => window.fakeHost.calls.filter((c) => c.cmd === "http_fetch" && c.args.req.url.includes("/PublicHolidays/")).length > n, afterButton);
    assert.ok(page.url().endsWith("/app/"), "the page was not reloaded");

    const row = page.getByRole("checkbox", { name: "Feriados (PT)" });
    await row.click();
    assert.equal(await row.getAttribute("aria-checked"), "false");
    const whileOff = await holidayFetches();
    await row.click();
    await page.waitForFunction((n) => window.fakeHost.calls.filter((c) => c.cmd === "http_fetch" && c.args.req.url.includes("/PublicHolidays/")).length > n, whileOff);

    const welcome = page.locator(".welcome");
    assert.equal(await welcome.locator(".welcome-title").textContent(), "Ligue os seus calendários");
    await welcome.getByRole("button", { name: "Adicionar calendário" }).click();
    await dialog(page).waitFor();
    await page.keyboard.press("Escape");
    await welcome.getByRole("button", { name: "Agora não" }).click();
    assert.equal(await welcome.count(), 0);
    await page.evaluate(() => window.app.flushSaves());
    assert.equal(await page.evaluate(() => JSON.parse(window.fakeHost.docs["state.json"]).onboardingDismissed), true);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("the add-calendar dialog", () => {
  it("shows the five choices in order and goes back to them", async () => {
    const { context, page, errors } = await openApp();
    await page.getByRole("button", { name: "Adicionar calendário" }).first().click();
    assert.equal(await dialog(page).locator("h3").textContent(), "Adicionar calendário");
    assert.deepEqual(await dialog(page).locator(".add-option").evaluateAll((list) => list.map((b) => b.dataset.kind)), [
      "google",
      "microsoft",
      "outlook",
      "ics",
      "holidays",
    ]);
    assert.equal(await dialog(page).evaluate((el) => el.getBoundingClientRect().width), 560);
    await dialog(page).locator('.add-option[data-kind="ics"]').click();
    assert.equal(await dialog(page).locator("h3").textContent(), "Link ICS / iCal");
    await dialog(page).getByRole("button", { name: "Voltar" }).click();
    assert.equal(await dialog(page).locator(".add-option").count(), 5);
    await page.keyboard.press("Escape");
    assert.equal(await dialog(page).count(), 0);
    assert.equal(await page.evaluate(() => window.app.state().addOpen), false);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("accepts a WEBCAL link as typed, refuses a bare host, and refuses the same link twice", async () => {
    const { context, page, errors } = await openApp();
    await choose(page, "ics");
    const url = dialog(page).locator('input[name="url"]');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("name")), "url");
    await url.fill("calendar.example.com/feed.ics");
    await page.keyboard.press("Enter");
    assert.equal(await formError(page).textContent(), "https://… ou webcal://…");
    await url.fill("ftp://calendar.example.com/feed.ics");
    await dialog(page).getByRole("button", { name: "Adicionar", exact: true }).click();
    assert.equal(await formError(page).textContent(), "https://… ou webcal://…");
    assert.equal((await sources(page)).length, 2);

    await url.fill("  WEBCAL://calendar.example.com/feed.ics ");
    await page.keyboard.press("Enter");
    await dialog(page).waitFor({ state: "detached" });
    assert.equal(await page.locator(".toast span").first().textContent(), "Calendário adicionado");
    const added = (await sources(page)).at(-1);
    assert.equal(added.url, "WEBCAL://calendar.example.com/feed.ics");
    assert.equal(added.name, "calendar.example.com");
    await page.waitForFunction(() => window.fakeHost.calls.some((c) => c.cmd === "http_fetch" && c.args.req.url.startsWith("WEBCAL")));
    const fetched = (await calls(page, "http_fetch")).find((c) => c.args.req.url.startsWith("WEBCAL"));
    assert.deepEqual(fetched.args.req.headers, { Accept: "text/calendar, text/plain, */*" });

    await choose(page, "ics");
    await url.fill("WEBCAL://calendar.example.com/feed.ics");
    await page.keyboard.press("Enter");
    assert.equal(await formError(page).textContent(), "Esta fonte já existe.");
    assert.equal(await dialog(page).count(), 1, "the dialog stays open");
    assert.equal((await sources(page)).length, 3);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("offers the 16 fixed countries with United Kingdom chosen when the country request fails", async () => {
    const { context, page, errors } = await openApp();
    await choose(page, "holidays");
    const select = dialog(page).locator('select[name="country"]');
    await page.waitForFunction(() => window.fakeHost.calls.some((c) => c.cmd === "http_fetch" && c.args.req.url.includes("AvailableCountries")));
    assert.equal(await select.locator("option").count(), 16);
    assert.equal(await select.inputValue(), "GB");
    assert.equal(await select.locator("option:checked").textContent(), "United Kingdom");
    await dialog(page).getByRole("button", { name: "Adicionar", exact: true }).click();
    await dialog(page).waitFor({ state: "detached" });
    const added = (await sources(page)).at(-1);
    assert.equal(added.id, "hol-GB");
    assert.equal(added.name, "Feriados: United Kingdom");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("waits for the sign-in, cancels it with the host's text, and connects again", async () => {
    const { context, page, errors } = await openApp();
    await choose(page, "google");
    assert.equal(await dialog(page).locator("pre.steps").count(), 1, "no client id yet: the steps show");
    await dialog(page).locator('input[name="clientId"]').fill("   ");
    await dialog(page).getByRole("button", { name: "Ligar conta" }).click();
    assert.equal(await formError(page).textContent(), "Para ligar contas Google precisa de um Client ID (registo gratuito, feito uma vez).");
    assert.equal((await calls(page, "oauth_connect")).length, 0);

    await dialog(page).locator('input[name="clientId"]').fill(" my-client.apps ");
    await dialog(page).locator('input[name="clientSecret"]').fill("GOCSPX-held-secret");
    await dialog(page).getByRole("button", { name: "Ligar conta" }).click();
    await dialog(page).getByText("A aguardar autorização no browser…").waitFor();
    assert.equal(await dialog(page).locator('input[name="clientId"]').isDisabled(), true);
    assert.equal(await formError(page).count(), 0);
    await page.waitForFunction(() => window.fakeHost.calls.some((c) => c.cmd === "oauth_connect"));
    assert.deepEqual((await calls(page, "oauth_connect"))[0].args, { provider: "google", clientId: "my-client.apps", clientSecret: "GOCSPX-held-secret" });

    await dialog(page).getByRole("button", { name: "Cancelar" }).click();
    assert.equal(await formError(page).textContent(), "Ligação cancelada");
    assert.equal(await dialog(page).locator('input[name="clientId"]').isDisabled(), false);
    assert.equal((await calls(page, "oauth_cancel")).length, 1);

    await page.evaluate(() => {
      window.fakeHost.oauthAnswer = { id: "google:ana@cliente.pt", provider: "google", email: "ana@cliente.pt", name: "Ana" };
    });
    await dialog(page).getByRole("button", { name: "Ligar conta" }).click();
    await dialog(page).waitFor({ state: "detached" });
    assert.equal((await calls(page, "oauth_connect")).length, 2);
    assert.equal(await page.locator(".toast span").first().textContent(), "Conta ligada: ana@cliente.pt");
    const added = (await sources(page)).at(-1);
    assert.equal(added.kind, "google");
    assert.equal(added.accountId, "google:ana@cliente.pt");

    const written = await writtenSettings(page);
    assert.equal(JSON.parse(written).google.clientId, "my-client.apps");
    assert.equal(written.includes("GOCSPX-held-secret"), false, "the held secret is never written");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("stores an empty Microsoft tenant as common", async () => {
    const { context, page, errors } = await openApp();
    await choose(page, "microsoft");
    await dialog(page).locator('input[name="clientId"]').fill("ms-app-id");
    await dialog(page).locator('input[name="tenant"]').fill("  ");
    await dialog(page).getByRole("button", { name: "Ligar conta" }).click();
    await page.waitForFunction(() => window.fakeHost.calls.some((c) => c.cmd === "oauth_connect"));
    assert.deepEqual((await calls(page, "oauth_connect"))[0].args, { provider: "microsoft", clientId: "ms-app-id", tenant: "common" });
    assert.deepEqual(JSON.parse(await writtenSettings(page)).microsoft, { clientId: "ms-app-id", tenant: "common" });
    // Closing during the sign-in leaves it running.
    await page.keyboard.press("Escape");
    assert.equal((await calls(page, "oauth_cancel")).length, 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
