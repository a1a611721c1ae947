// The event details panel and the month, agenda and year views in Chromium,
// outside the application: local events and a cached Google event seeded in
// local storage. The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/details.test.mjs` from web/ after `vite build`.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { describe, it } from "node:test";
import { at, localEvent, now, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-details-", ["app"]);
const shots = process.env.ORVALIS_SHOTS;

const google = {
  id: "g1",
  kind: "google",
  name: "Trabalho",
  email: "eu@exemplo.pt",
  color: "#3A93C9",
  enabled: true,
  accountId: "google:eu@exemplo.pt",
  calendars: [{ id: "primary", name: "Principal", color: "#3A93C9", enabled: true, canEdit: true }],
};
const holidays = { id: "h1", kind: "holidays", name: "Feriados (PT)", color: "#2E9E5B", enabled: true, country: "PT", countsAsBusy: false };

const review = {
  id: "g1:primary:abc",
  uid: "abc@google",
  sourceId: "g1",
  calendarId: "primary",
  remoteId: "abc",
  title: "Revisão trimestral",
  start: at(8, 11),
  end: at(8, 12),
  allDay: false,
  busy: true,
  myStatus: "needsAction",
  canRespond: true,
  canEdit: false,
  organizer: "ana@cliente.pt",
  meetingUrl: "https://meet.google.com/abc-defg-hij",
  meetingProvider: "Google Meet",
  webLink: "https://calendar.google.com/event?eid=abc",
  attendees: [
    { email: "ana@cliente.pt", name: "Ana", status: "accepted", organizer: true },
    { email: "eu@exemplo.pt", status: "needsAction" },
    ...["bruno", "carla", "dario", "eva", "filipe"].map((name, i) => ({ email: `${name}@cliente.pt`, status: i === 1 ? "declined" : "tentative" })),
  ],
  description: `Agenda em https://docs.exemplo.pt/${"x".repeat(60)} e javascript:alert(1).`,
};
const holiday = { id: "h1:2024-05-09", uid: "h1:2024-05-09", sourceId: "h1", title: "Dia da Espiga", start: at(9, 0), end: at(10, 0), allDay: true, startDate: "2024-05-09", endDate: "2024-05-10", kind: "holiday", busy: false };

const standup = localEvent("Standup", at(8, 11, 30), at(8, 12), { location: "Sala 2", description: "Ver https://x.pt/ordem" });
const series = {
  ...localEvent("Ginásio", at(6, 18), at(6, 19)),
  rrule: { freq: "weekly", byDay: [1, 3] },
};

/** Opens the app page with these store documents, seeded on the context's first load only. */
async function openApp({ settings = {}, local = [], cache = {}, notes = {}, colorScheme = "light" } = {}) {
  const documents = {
    "settings.json": { sources: [{ id: "local", kind: "local", name: "Pessoal", color: "#7B61D1", enabled: true }, google, holidays], ...settings },
    "local-events.json": local,
    "events-cache.json": cache,
    "notes.json": notes,
  };
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT", colorScheme });
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: pages.origin });
  await context.addInitScript((docs) => {
    if (sessionStorage.getItem("seeded")) return;
    sessionStorage.setItem("seeded", "1");
    for (const [name, value] of Object.entries(docs)) localStorage.setItem(`orvalis:${name}`, value);
  }, Object.fromEntries(Object.entries(documents).map(([name, value]) => [name, JSON.stringify(value)])));
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(now);
  await page.goto(`${pages.origin}/app/`);
  await page.waitForSelector(".cal-body > *");
  return { context, page, errors };
}

const state = (page, key) => page.evaluate((k) => window.app.state()[k], key);
const panel = (page) => page.locator("aside.details");
const select = (page, id) => page.evaluate((eventId) => window.app.select(eventId), id);

describe("the event details panel", () => {
  it("shows an invitation from a provider: badges, times, join, answers, people and links", async () => {
    const { context, page, errors } = await openApp({
      settings: { clocks: [{ id: "c1", label: "Nova Iorque", tz: "America/New_York", lat: 0, lon: 0 }] },
      cache: { g1: [review] },
      local: [standup],
    });
    await page.locator('[data-event-id="g1:primary:abc"]').click();
    const details = panel(page);
    await details.waitFor();
    assert.equal(await details.locator(".det-title").textContent(), "Revisão trimestral");
    assert.equal(await details.locator(".det-when").innerText(), "Quarta-feira, 8 de maio de 2024\n11:00–12:00 (1 h)");
    assert.equal(await details.locator(".det-join-btn").textContent(), "Entrar no Google Meet");
    assert.equal(await details.locator(".det-now").count(), 0, "not running at 10:00");
    assert.equal(await details.locator(".rsvp-q").textContent(), "Vai participar?");
    assert.equal(await details.locator(".det-zone").innerText(), "06:00–07:00 Nova Iorque");
    assert.equal(await details.locator(".det-zone b").getAttribute("title"), "Fora do horário de trabalho");
    assert.deepEqual(await details.locator(".det-overlap").allTextContents(), ["11:30–12:00 Standup"]);
    assert.match(await details.innerText(), /Participantes \(7\)/);
    assert.equal(await details.locator(".det-people li").count(), 6);
    await details.getByRole("button", { name: "Mostrar tudo" }).click();
    assert.equal(await details.locator(".det-people li").count(), 7);
    assert.equal(await details.locator(".det-people li.is-declined").count(), 1);
    const link = details.locator(".det-desc a");
    assert.equal(await link.count(), 1, "javascript: stays text");
    assert.equal((await link.textContent()).length, 68);
    assert.ok((await link.textContent()).endsWith("…"));
    // A provider event without canEdit offers neither Editar nor Eliminar.
    assert.equal(await details.getByRole("button", { name: "Editar" }).count(), 0);
    assert.equal(await details.getByRole("button", { name: "Eliminar" }).count(), 0);
    assert.equal(await details.getByRole("button", { name: "Abrir no calendário de origem" }).count(), 1);

    await details.getByRole("button", { name: "Copiar detalhes" }).click();
    await page.locator(".toast", { hasText: "Detalhes copiados" }).waitFor();
    assert.equal(
      await page.evaluate(() => navigator.clipboard.readText()),
      "Revisão trimestral\nQuarta-feira, 8 de maio de 2024, 11:00–12:00\nGoogle Meet: https://meet.google.com/abc-defg-hij",
    );

    // An overlap selects its event.
    await details.locator(".det-overlap").click();
    assert.equal(await state(page, "selectedId"), "local:Standup");
    assert.equal(await details.locator(".det-title").textContent(), "Standup");
    assert.equal(await details.getByRole("button", { name: "Editar" }).count(), 1);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("sends nothing for the current answer and shows a failed answer's message", async () => {
    const { context, page } = await openApp({ cache: { g1: [{ ...review, myStatus: "accepted", recurring: true }] } });
    await select(page, review.id);
    const bar = panel(page).locator(".rsvp");
    assert.equal(await bar.locator(".rsvp-q").textContent(), "A sua resposta");
    assert.equal(await bar.getByRole("button", { name: "Sim" }).getAttribute("aria-pressed"), "true");
    assert.equal(await bar.locator("small").textContent(), "A resposta aplica-se só a esta ocorrência.");
    await bar.getByRole("button", { name: "Sim" }).click();
    await page.waitForTimeout(300);
    assert.equal(await page.locator(".toast").count(), 0);
    // No provider is connected outside the program: the answer fails with its message.
    await bar.getByRole("button", { name: "Talvez" }).click();
    await page.locator(".toast.error").waitFor();
    assert.equal(await bar.getByRole("button", { name: "Talvez" }).isEnabled(), true);
    await context.close();
  });

  it("opens the editor with the event or a copy of it; a saved copy keeps the original", async () => {
    const { context, page } = await openApp({ local: [standup] });
    await select(page, "local:Standup");
    await panel(page).getByRole("button", { name: "Editar" }).click();
    let editor = await state(page, "editor");
    assert.deepEqual([editor.id, editor.title, editor.start], ["local:Standup", "Standup", at(8, 11, 30)]);
    await page.keyboard.press("Escape");
    await page.locator(".modal.ed-modal").waitFor({ state: "detached" });
    assert.equal(await state(page, "selectedId"), "local:Standup", "the editor took the Escape");

    await panel(page).getByRole("button", { name: "Mais ações" }).click();
    await page.getByRole("menuitem", { name: "Duplicar" }).click();
    editor = await state(page, "editor");
    assert.deepEqual([editor.id, editor.title, editor.start], [undefined, "Standup (cópia)", at(8, 11, 30)]);
    await page.locator(".modal.ed-modal").getByRole("button", { name: "Guardar evento" }).click();
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("orvalis:local-events.json")).length === 2);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("orvalis:local-events.json")));
    assert.deepEqual(stored.map((e) => e.title).sort(), ["Standup", "Standup (cópia)"]);
    await context.close();
  });

  it("offers the further actions in order and shares the details text", async () => {
    const withGuests = { ...standup, attendees: [{ email: "ana@cliente.pt" }, { email: "eu@exemplo.pt" }] };
    const { context, page } = await openApp({ local: [withGuests], notes: { "local:Standup": "Decisões" } });
    await select(page, "local:Standup");
    await panel(page).getByRole("button", { name: "Mais ações" }).click();
    assert.deepEqual(await page.getByRole("menuitem").allTextContents(), [
      "Duplicar",
      "Exportar .ics",
      "Partilhar com vessora",
      "Enviar email aos participantes",
      "Copiar ata",
      "Enviar ata por email",
    ]);
    await page.getByRole("menuitem", { name: "Partilhar com vessora" }).click();
    assert.deepEqual(await state(page, "shareDraft"), {
      type: "text",
      content: "Standup\nQuarta-feira, 8 de maio de 2024, 11:30–12:00\nLocal: Sala 2",
      label: "Standup",
      recipients: ["ana@cliente.pt"],
      projectId: null,
    });
    await context.close();
  });

  it("shows a holiday without project, notes or more actions", async () => {
    const { context, page } = await openApp({ cache: { h1: [holiday] } });
    await select(page, holiday.id);
    const details = panel(page);
    await details.waitFor();
    assert.deepEqual(await details.locator(".det-badges .badge").allTextContents(), ["Feriado"]);
    assert.equal(await details.locator(".det-project").count(), 0);
    assert.equal(await details.locator(".det-notes").count(), 0);
    assert.equal(await details.getByRole("button", { name: "Mais ações" }).count(), 0);
    assert.equal(await details.getByRole("button", { name: "Editar" }).count(), 0);
    await context.close();
  });

  it("deletes a local event at once with an undo", async () => {
    const { context, page } = await openApp({ local: [standup] });
    await select(page, "local:Standup");
    await panel(page).getByRole("button", { name: "Eliminar" }).click();
    await panel(page).waitFor({ state: "detached" });
    await page.locator(".toast", { hasText: "Anular" }).waitFor();
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("orvalis:local-events.json")).length === 0);
    await page.locator(".toast .toast-action").click();
    await page.waitForFunction(() => JSON.parse(localStorage.getItem("orvalis:local-events.json")).length === 1);
    await context.close();
  });

  it("offers this occurrence or the whole series for a local series", async () => {
    const { context, page } = await openApp({ local: [series] });
    const occurrence = `local:Ginásio@${at(8, 18)}`;
    await select(page, occurrence);
    const details = panel(page);
    assert.match(await details.locator(".det-rule").textContent(), /Semanalmente/);
    await details.getByRole("button", { name: "Eliminar" }).click();
    assert.deepEqual(await page.getByRole("menuitem").allTextContents(), ["Eliminar só esta ocorrência", "Eliminar toda a série"]);
    await page.getByRole("menuitem", { name: "Eliminar só esta ocorrência" }).click();
    await details.waitFor({ state: "detached" });
    await page.waitForFunction((start) => JSON.parse(localStorage.getItem("orvalis:local-events.json"))[0].rrule.exdates?.includes(start), at(8, 18));
    await context.close();
  });

  it("saves notes by themselves, under their own event, and closes on Escape only outside the text", async () => {
    const { context, page } = await openApp({ local: [standup, localEvent("Outro", at(8, 15), at(8, 16))] });
    await select(page, "local:Standup");
    const notes = panel(page).locator(".det-notes");
    await notes.fill("Decidir o orçamento");
    await page.keyboard.press("Escape");
    assert.equal(await state(page, "selectedId"), "local:Standup", "Escape while typing keeps the panel");
    // Another event within 500 ms: the text is saved under the first one.
    await select(page, "local:Outro");
    assert.deepEqual(await state(page, "notes"), { "local:Standup": "Decidir o orçamento" });
    assert.equal(await notes.inputValue(), "");
    await notes.fill("Outra nota");
    await page.waitForFunction(() => window.app.state().notes["local:Outro"] === "Outra nota");
    assert.equal(await panel(page).getByText("Notas guardadas localmente").count(), 1);
    await notes.fill("");
    await page.waitForFunction(() => !("local:Outro" in window.app.state().notes));
    assert.equal(await page.evaluate(() => "local:Outro" in window.app.state().noteMeta), false);
    await panel(page).locator(".det-title").click();
    await page.keyboard.press("Escape");
    await panel(page).waitFor({ state: "detached" });
    await context.close();
  });
});

describe("the month, agenda and year views", () => {
  const month = [
    localEvent("A", at(8, 9), at(8, 10)),
    localEvent("B", at(8, 12), at(8, 13)),
    localEvent("C", at(8, 14), at(8, 15)),
    localEvent("D", at(8, 15), at(8, 16)),
    localEvent("E", at(8, 16), at(8, 17)),
    localEvent("F", at(8, 17), at(8, 18)),
    localEvent("G", at(8, 18), at(8, 19)),
    { ...localEvent("Viagem", at(13, 0), at(16, 0)), allDay: true, startDate: "2024-05-13", endDate: "2024-05-16" },
    localEvent("Chamada", at(9, 9, 30), at(9, 10, 30), { meetingUrl: "https://meet.google.com/abc-defg-hij", meetingProvider: "Google Meet" }),
  ];

  it("pages each view and draws its own heading", async () => {
    const { context, page } = await openApp({ local: month });
    const title = () => page.locator(".cal-title").textContent();
    const next = () => page.locator(".cal-toolbar").getByRole("button", { name: "Seguinte" }).click();
    const tabs = await page.locator(".cal-toolbar .segmented button").allTextContents();
    assert.deepEqual(tabs, ["Dia", "Semana útil", "Semana", "Mês", "Ano", "Agenda"]);
    for (const [tab, first, after] of [
      ["Mês", "Maio de 2024", "Junho de 2024"],
      ["Ano", "2024", "2025"],
      ["Agenda", "8 mai – 21 jun 2024", "22 mai – 5 jul 2024"],
    ]) {
      await page.getByRole("button", { name: "Hoje", exact: true }).click();
      await page.getByRole("tab", { name: tab }).click();
      assert.equal(await title(), first);
      await next();
      assert.equal(await title(), after);
    }
    assert.equal(await page.locator(".week-badge").count(), 0);
    assert.deepEqual(await page.locator(".mini-day.is-shown").evaluateAll((els) => els.map((e) => e.dataset.date)), ["2024-05-22"]);
    await context.close();
  });

  it("month: a chip and a day number show the day, a double-click opens a draft at the start of work, an entry selects", async () => {
    const { context, page } = await openApp({ local: month, settings: { view: "month" } });
    const cell = page.locator('.month-cell[data-date="2024-05-08"]');
    const chip = cell.locator(".more-chip");
    assert.match(await chip.textContent(), /^\+\d+ mais$/);
    const bar = page.locator('.month [data-event-id="local:Viagem"]');
    assert.equal(await bar.getAttribute("class"), "lane-bar");
    await page.locator('.month [data-event-id="local:A"]').click();
    assert.equal(await state(page, "selectedId"), "local:A");
    await panel(page).waitFor();
    await page.locator(".det-head").getByRole("button", { name: "Fechar" }).click();

    await page.locator('.month-cell[data-date="2024-05-21"]').dblclick({ position: { x: 60, y: 100 } });
    const editor = await state(page, "editor");
    assert.deepEqual([editor.start, editor.end], [at(21, 9), at(21, 10)]);
    await page.keyboard.press("Escape");
    await chip.click();
    assert.deepEqual([await state(page, "settings").then((s) => s.view), await state(page, "cursor")], ["day", at(8, 0)]);
    await context.close();
  });

  it("agenda: the join button opens the link without selecting; a row selects", async () => {
    const { context, page } = await openApp({ local: month, settings: { view: "agenda" } });
    await page.evaluate(() => {
      window.opened = [];
      window.open = (url) => (window.opened.push(url), null);
    });
    const row = page.locator('.agenda-row[data-event-id="local:Chamada"]');
    await row.getByRole("button", { name: "Entrar" }).click();
    assert.deepEqual(await page.evaluate(() => window.opened), ["https://meet.google.com/abc-defg-hij"]);
    assert.equal(await state(page, "selectedId"), null);
    await row.click();
    assert.equal(await state(page, "selectedId"), "local:Chamada");
    assert.deepEqual(await page.locator(".agenda-day").evaluateAll((els) => els.length), 5);
    assert.equal(await page.locator(".agenda-end").textContent(), "Fim dos próximos 45 dias.");
    await context.close();
  });

  it("agenda without events says so", async () => {
    const { context, page } = await openApp({ settings: { view: "agenda" } });
    assert.equal(await page.locator(".agenda-empty").textContent(), "Sem eventos neste período.");
    await context.close();
  });

  it("year: a day shows its day view, a month title its month, the tooltip the day's load", async () => {
    const { context, page } = await openApp({ local: month, settings: { view: "year" } });
    const day = page.locator('.yv-day[data-date="2024-05-08"]');
    assert.match(await day.getAttribute("class"), /lvl-4/);
    assert.equal(await day.getAttribute("title"), "quarta-feira, 8 de maio\n7 eventos, 7 h ocupado");
    await page.getByRole("button", { name: "Março" }).click();
    assert.deepEqual([(await state(page, "settings")).view, await state(page, "cursor")], ["month", Date.parse("2024-03-01T00:00:00+00:00")]);
    await page.getByRole("tab", { name: "Ano" }).click();
    await page.locator('.yv-day[data-date="2024-05-13"]').click();
    assert.deepEqual([(await state(page, "settings")).view, await state(page, "cursor")], ["day", at(13, 0)]);
    await context.close();
  });

  it("draws the views light and dark", { skip: !shots }, async () => {
    await mkdir(shots, { recursive: true });
    for (const colorScheme of ["light", "dark"]) {
      for (const view of ["month", "agenda", "year"]) {
        const { context, page } = await openApp({ local: [...month, standup], cache: { g1: [review], h1: [holiday] }, settings: { view }, colorScheme });
        await page.waitForTimeout(200);
        await page.screenshot({ path: `${shots}/${view}-${colorScheme}.png` });
        await context.close();
      }
      const { context, page } = await openApp({ local: [standup], cache: { g1: [review] }, colorScheme, settings: { clocks: [{ id: "c1", label: "Nova Iorque", tz: "America/New_York", lat: 0, lon: 0 }] } });
      await select(page, review.id);
      await page.waitForTimeout(300);
      await page.screenshot({ path: `${shots}/details-${colorScheme}.png` });
      await context.close();
    }
  });
});
