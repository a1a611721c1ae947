// Secure sharing in Chromium with a fake host: the share dialog opened from the
// store, and the sharing settings section mounted beside the page.
// The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/sharing.test.mjs` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { installFakeHost } from "./fakeHost.mjs";
import { now, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-sharing-", ["sharing-page"]);

const shareAnswer = {
  url: "https://vessora.pt/s/k7Q2",
  revoke_url: "https://vessora.pt/r/k7Q2-revoke",
  expires_at: "2024-05-09T09:00:00Z",
  is_encrypted: true,
};

/** Opens the test page over a fake host; answers once the store documents are loaded. */
async function openPage({ documents = {}, hasKey = false } = {}) {
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: pages.origin });
  await installFakeHost(context, { documents, hasKey });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  const scripts = [];
  page.on("request", (request) => {
    if (request.resourceType() === "script") scripts.push(request.url());
  });
  await page.clock.setFixedTime(now);
  await page.goto(`${pages.origin}/sharing-page/`);
  await page.waitForFunction(() => window.sharingApp?.state().loaded === true);
  return { context, page, errors, scripts };
}

const dialog = (page) => page.locator(".modal.share-modal");
const section = (page) => page.locator(".share-section");
const toastTexts = (page) => page.locator(".toast span").allTextContents();
const hostCalls = (page, cmd) => page.evaluate((name) => window.fakeHost.commands(name), cmd);
const store = (page) => page.evaluate(() => window.sharingApp.state());

/** `vessora_share` answers after a short delay, as a real request would. */
function answerShares(page, status, body) {
  return page.evaluate(
    ([code, text]) => {
      window.fakeHost.handlers.vessora_share = () =>
        new Promise((done) => setTimeout(() => done({ status: code, body: text, contentType: "application/json" }), 150));
    },
    [status, typeof body === "string" ? body : JSON.stringify(body)],
  );
}

function record(i, over = {}) {
  return {
    id: `s${i}`,
    label: `Partilha ${i}`,
    type: "text",
    url: `https://vessora.pt/s/${i}`,
    revokeUrl: `https://vessora.pt/r/${i}`,
    created: now.getTime() - i * 3_600_000,
    expiresAt: "2024-05-09T09:00:00Z",
    encrypted: false,
    burnAfterRead: true,
    projectId: null,
    ...over,
  };
}

describe("the share dialog", () => {
  it("loads on first use, sends one request for a double click and shows the copied link with the key", async () => {
    const { context, page, errors, scripts } = await openPage();
    assert.equal(await dialog(page).count(), 0);
    assert.ok(!scripts.some((url) => url.includes("ShareDialog")), "the dialog's code is not loaded at start-up");

    await page.evaluate(() =>
      window.sharingApp.setState({ shareDraft: { type: "secret", content: "", label: "Wi-Fi do escritório", recipients: ["ana@cliente.pt"], projectId: "p1" } }),
    );
    await dialog(page).waitFor();
    assert.equal(await dialog(page).locator(".modal-head h3").textContent(), "Partilha segura (vessora.pt)");
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("name")), "content", "the empty secret area has the focus");
    const burn = dialog(page).locator(".toggle-row", { hasText: "Destruir depois de lido" }).getByRole("switch");
    assert.equal(await burn.getAttribute("aria-checked"), "true");
    const create = dialog(page).getByRole("button", { name: "Criar link seguro" });
    assert.equal(await create.isDisabled(), true, "nothing to share yet");

    await page.keyboard.type("utilizador: ana");
    await dialog(page).getByRole("button", { name: "Gerar palavra-passe forte" }).click();
    const content = await dialog(page).locator('[name="content"]').inputValue();
    assert.match(content, /^utilizador: ana\n[^\s]{20}$/);

    await answerShares(page, 201, shareAnswer);
    await create.dblclick();
    await dialog(page).getByRole("button", { name: "A criar…" }).waitFor();
    await dialog(page).locator(".modal-head h3", { hasText: "Link seguro criado" }).waitFor();

    const sent = await hostCalls(page, "vessora_share");
    assert.equal(sent.length, 1, "one request for two clicks");
    const body = sent[0].body;
    assert.deepEqual(Object.keys(body), ["share_type", "content", "is_encrypted", "burn_after_read", "expires_in"]);
    assert.deepEqual([body.share_type, body.is_encrypted, body.burn_after_read, body.expires_in], ["secret", true, true, 24]);
    assert.match(body.content, /^[A-Za-z0-9+/]{16}:[A-Za-z0-9+/=]+$/);
    assert.ok(!body.content.includes("utilizador"));

    const link = await dialog(page).locator('[name="link"]').inputValue();
    assert.match(link, /^https:\/\/vessora\.pt\/s\/k7Q2#key=[A-Za-z0-9+/]{43}=$/);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
    assert.ok((await toastTexts(page)).includes("Link criado e copiado"));
    assert.match(await dialog(page).textContent(), /Encriptado neste computador\. O link \(já copiado\) contém a chave/);
    assert.match(await dialog(page).textContent(), /Destrói-se depois da primeira leitura\. Expira ao fim de 1 dia\./);

    await dialog(page).getByRole("button", { name: "Enviar aos participantes (1)" }).click();
    await dialog(page).getByRole("button", { name: "Revogar" }).click();
    await page.waitForFunction(() => window.fakeHost.commands("open_link").length === 2);
    const [mail, revoke] = (await hostCalls(page, "open_link")).map((args) => args.url);
    assert.ok(mail.startsWith("mailto:ana@cliente.pt?subject=Partilha%20segura%3A%20Wi-Fi%20do%20escrit%C3%B3rio&body="));
    assert.ok(decodeURIComponent(mail.split("&body=")[1]).endsWith(`\n\n${link}\n`));
    assert.equal(revoke, shareAnswer.revoke_url);

    const [saved] = (await store(page)).shares;
    assert.deepEqual(
      [saved.label, saved.url, saved.encrypted, saved.projectId, saved.revokeUrl],
      ["Wi-Fi do escritório", shareAnswer.url, true, "p1", shareAnswer.revoke_url],
    );
    // The encrypted share is listed without a copy button: its key is not kept.
    const line = section(page).locator(`.share-line[data-share-id="${saved.id}"]`);
    assert.equal(await line.getByRole("button", { name: "Copiar link" }).count(), 0);

    await dialog(page).getByRole("button", { name: "Fechar" }).last().click();
    await dialog(page).waitFor({ state: "detached" });
    assert.equal((await store(page)).shareDraft, null);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("shows a failure in the footer, keeps the form and sends it again", async () => {
    const { context, page } = await openPage();
    await page.evaluate(() => window.sharingApp.setState({ shareDraft: { type: "text", content: "Ata da reunião", label: "" } }));
    await dialog(page).waitFor();
    await dialog(page).getByRole("tab", { name: "Segredo" }).click();
    await dialog(page).getByRole("tab", { name: "Texto" }).click();
    await dialog(page).locator(".toggle-row", { hasText: "Encriptar" }).getByRole("switch").click();
    await dialog(page).locator('[name="maxAccesses"]').fill("0");
    await dialog(page).locator('[name="expiresIn"]').selectOption({ label: "7 dias" });

    await answerShares(page, 429, { detail: "Throttled" });
    await dialog(page).getByRole("button", { name: "Criar link seguro" }).click();
    const error = dialog(page).locator(".share-error");
    await error.waitFor();
    assert.equal(await error.textContent(), "Limite do vessora.pt atingido (30 partilhas por hora). Tente mais tarde.");
    assert.equal(await dialog(page).locator('[name="content"]').inputValue(), "Ata da reunião");
    assert.deepEqual((await store(page)).shares, []);

    await answerShares(page, 200, { ...shareAnswer, is_encrypted: false });
    // Two clicks in one task, before the page can draw the busy button.
    await dialog(page)
      .getByRole("button", { name: "Criar link seguro" })
      .evaluate((button) => {
        button.click();
        button.click();
      });
    await dialog(page).locator(".modal-head h3", { hasText: "Link seguro criado" }).waitFor();
    const sent = (await hostCalls(page, "vessora_share")).map((args) => args.body);
    assert.equal(sent.length, 2);
    // Choosing "Segredo" turned burning on; going back to a text left it on.
    assert.deepEqual(sent[1], { share_type: "text", content: "Ata da reunião", is_encrypted: false, burn_after_read: true, expires_in: 168, max_accesses: 1 });
    assert.equal(await dialog(page).locator('[name="link"]').inputValue(), shareAnswer.url);
    assert.equal((await store(page)).shares[0].label, "Texto");
    await dialog(page).getByRole("button", { name: "Copiar", exact: true }).click();
    await page.locator(".toast span", { hasText: "Link copiado" }).waitFor();
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "detached" });
    await context.close();
  });
});

describe("the sharing settings section", () => {
  it("stores the defaults at once and saves and removes the API key", async () => {
    const { context, page, errors } = await openPage({ hasKey: true });
    const key = section(page).locator('[name="vessoraKey"]');
    await page.waitForFunction(() => document.querySelector('[name="vessoraKey"]')?.getAttribute("placeholder") === "••••••••");
    assert.ok((await section(page).textContent()).includes("Chave guardada (cifrada com o Windows)."));

    await section(page).locator(".toggle-row", { hasText: "Encriptar" }).getByRole("switch").click();
    await section(page).locator('[name="expiresIn"]').selectOption({ label: "6 h" });
    assert.deepEqual((await store(page)).settings.vessora, { e2e: false, expiresIn: 6, burnAfterRead: true });

    await section(page).getByRole("button", { name: "Remover" }).click();
    await page.locator(".toast span", { hasText: "Chave do vessora removida" }).waitFor();
    assert.equal(await key.getAttribute("placeholder"), "vsr_…");
    assert.equal(await section(page).getByRole("button", { name: "Remover" }).count(), 0);
    assert.ok((await section(page).textContent()).includes("Crie-a em vessora.pt > Conta."));

    const save = section(page).getByRole("button", { name: "Guardar" });
    assert.equal(await save.isDisabled(), true);
    await key.fill("  vsr_live_123  ");
    await save.click();
    await page.locator(".toast span", { hasText: "Chave do vessora guardada" }).waitFor();
    assert.equal(await key.inputValue(), "");
    assert.equal(await key.getAttribute("placeholder"), "••••••••");
    assert.deepEqual(
      (await hostCalls(page, "vessora_set_key")).map((args) => args.key),
      [null, "  vsr_live_123  "],
    );

    await page.evaluate(() => {
      window.fakeHost.handlers.vessora_set_key = () => {
        throw "Chave de API inválida";
      };
    });
    await key.fill("x".repeat(600));
    await save.click();
    await page.locator(".toast.error span", { hasText: "Chave de API inválida" }).waitFor();
    assert.equal(await key.getAttribute("placeholder"), "••••••••", "the stored key stays");

    await section(page).getByRole("button", { name: "Partilhar segredo com vessora" }).click();
    await dialog(page).waitFor();
    assert.deepEqual((await store(page)).shareDraft, { type: "secret", content: "", label: "" });
    // The new defaults: no encryption, 6 hours; a secret burns after reading.
    assert.equal(await dialog(page).locator(".toggle-row", { hasText: "Encriptar" }).getByRole("switch").getAttribute("aria-checked"), "false");
    assert.equal(await dialog(page).locator('[name="expiresIn"]').inputValue(), "6");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("lists the 15 newest shares, marks the expired ones and removes one at once", async () => {
    const shares = Array.from({ length: 20 }, (_, i) => record(i));
    shares[1] = record(1, { expiresAt: "2024-05-08T08:59:00Z" });
    shares[2] = record(2, { encrypted: true, revokeUrl: "" });
    const { context, page, errors } = await openPage({ documents: { "shares.json": JSON.stringify(shares) } });
    const lines = section(page).locator(".share-line");
    await lines.first().waitFor();
    assert.equal(await lines.count(), 15);
    assert.equal(await section(page).locator(".share-line.is-expired").count(), 1);

    const expired = section(page).locator('.share-line[data-share-id="s1"]');
    assert.match(await expired.getAttribute("class"), /is-expired/);
    assert.equal(await expired.locator(".share-line-when").textContent(), "8 mai 09:00, expirada");
    assert.equal(await expired.getByRole("button", { name: "Revogar" }).count(), 0);

    const live = section(page).locator('.share-line[data-share-id="s0"]');
    assert.equal(await live.locator(".share-line-when").textContent(), "8 mai 10:00");
    await live.getByRole("button", { name: "Copiar link" }).click();
    await page.locator(".toast span", { hasText: "Link copiado" }).waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "https://vessora.pt/s/0");
    await live.getByRole("button", { name: "Revogar" }).click();
    await page.waitForFunction(() => window.fakeHost.commands("open_link").length === 1);
    assert.equal((await hostCalls(page, "open_link"))[0].url, "https://vessora.pt/r/0");

    const encrypted = section(page).locator('.share-line[data-share-id="s2"]');
    assert.equal(await encrypted.getByRole("button", { name: "Copiar link" }).count(), 0);
    assert.equal(await encrypted.getByRole("button", { name: "Revogar" }).count(), 0);

    await live.getByRole("button", { name: "Remover" }).click();
    assert.equal(await live.count(), 0);
    assert.equal(await lines.count(), 15, "the next one moves up");
    assert.equal(await section(page).locator('.share-line[data-share-id="s15"]').count(), 1);
    assert.deepEqual(
      (await store(page)).shares.map((r) => r.id),
      shares.slice(1).map((r) => r.id),
    );
    // Written to its document after the save delay.
    await page.waitForFunction(() => JSON.parse(window.fakeHost.docs["shares.json"]).length === 19);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
