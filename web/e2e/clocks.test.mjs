// World clocks, the city field, the right panel, the planner and the
// availability finder on the built main page, outside the application: the
// place and forecast services are routed, the clock fixed at Wednesday
// 8 May 2024, 10:00 in Lisbon. Run with `node --test e2e/` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { at, dist, localEvent, now, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-clocks-", ["app"], [["/", dist]]);

const lisboa = { id: "lis", label: "Lisboa", tz: "Europe/Lisbon", lat: 38.72, lon: -9.13 };
const novaIorque = { id: "nyc", label: "Nova Iorque", tz: "America/New_York", lat: 40.71, lon: -74.01 };
const toquio = { id: "tyo", label: "Tóquio", tz: "Asia/Tokyo", lat: 35.69, lon: 139.69 };

// The page is served from 127.0.0.1: the routed services allow it like the real ones do.
const cors = { "access-control-allow-origin": "*" };

const place = (name, timezone, latitude, longitude, admin1, country) => ({ name, timezone, latitude, longitude, admin1, country });

/**
 * Opens the main page with these documents. `places(query)` answers the
 * geocoding service ({ results, delay }); the forecast service answers
 * `forecast` or fails with 500. Answers the page and the requests seen.
 */
async function openMain({ settings = {}, events = [], state = null, places = () => ({ results: [] }), forecast = null, colorScheme = "light" } = {}) {
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT", colorScheme });
  const requests = { geocoding: [], forecast: [] };
  await context.route(/geocoding-api\.open-meteo\.com/, async (route) => {
    const name = new URL(route.request().url()).searchParams.get("name");
    requests.geocoding.push(name);
    const { results, delay = 0 } = places(name);
    if (delay) await new Promise((ok) => setTimeout(ok, delay));
    await route.fulfill({ status: 200, contentType: "application/json", headers: cors, body: JSON.stringify({ results }) }).catch(() => undefined);
  });
  await context.route(/\/\/api\.open-meteo\.com\//, (route) => {
    requests.forecast.push(route.request().url());
    return forecast
      ? route.fulfill({ status: 200, contentType: "application/json", headers: cors, body: JSON.stringify(forecast) })
      : route.fulfill({ status: 500, headers: cors, body: "down" });
  });
  await context.addInitScript(
    ([settingsDoc, eventsDoc, stateDoc]) => {
      window.copied = [];
      Object.defineProperty(navigator, "clipboard", { value: { writeText: async (text) => void window.copied.push(text) } });
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem("orvalis:settings.json", settingsDoc);
      localStorage.setItem("orvalis:local-events.json", eventsDoc);
      if (stateDoc) localStorage.setItem("orvalis:state.json", stateDoc);
    },
    [JSON.stringify({ clocks: [lisboa, novaIorque, toquio], ...settings }), JSON.stringify(events), state && JSON.stringify(state)],
  );
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => process.env.DEBUG_PAGE && console.log("PAGE", m.text()));
  page.on("requestfailed", (r) => process.env.DEBUG_PAGE && console.log("FAILED", r.url(), r.failure()?.errorText));
  await page.clock.setFixedTime(now);
  await page.goto(`${pages.origin}/app/`);
  await page.waitForSelector(".clock-bar");
  return { context, page, errors, requests };
}

const cardLabels = (page) => page.locator(".clock .clock-label").allTextContents();
const toastTexts = (page) => page.locator(".toast span").allTextContents();
const resultLabels = (page) => page.locator(".city-result .city-label").allTextContents();

describe("the clock strip", () => {
  it("shows the clocks by offset with the local mark, day, offset and working mark", async () => {
    const { context, page, errors } = await openMain();
    assert.deepEqual(await cardLabels(page), ["Nova Iorque", "Lisboa", "Tóquio"]);
    const lisbon = page.locator(".clock", { hasText: "Lisboa" });
    assert.equal(await lisbon.locator(".clock-here").textContent(), "Aqui");
    assert.equal(await lisbon.locator(".clock-time").textContent(), "10:00");
    assert.equal(await lisbon.locator(".clock-remove").count(), 1);
    const tokyo = page.locator(".clock", { hasText: "Tóquio" });
    assert.equal(await tokyo.locator(".clock-time").textContent(), "18:00");
    assert.equal(await tokyo.locator(".clock-day span").first().textContent(), "hoje, +8 h");
    assert.equal(await tokyo.getAttribute("title"), "Tóquio (Asia/Tokyo)");
    assert.equal(await page.locator(".clock", { hasText: "Nova Iorque" }).locator(".clock-work").getAttribute("title"), "Fora do horário de trabalho");
    assert.equal(await lisbon.locator(".clock-work").getAttribute("title"), "Em horário de trabalho");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("searches places after two letters, ignores a slow older answer, and adds the pick", async () => {
    const { context, page, requests } = await openMain({
      places: (name) =>
        name === "Po"
          ? { results: [place("Pocinho", "Europe/Lisbon", 41.1, -7.1, "Guarda", "Portugal")], delay: 1500 }
          : { results: [place("Porto", "Europe/Lisbon", 41.15, -8.61, "Porto", "Portugal"), place("Nowhere", "Mars/Olympus", 0, 0)] },
    });
    await page.click(".clock-add");
    const input = page.locator(".clock-pop input");
    assert.equal(await input.evaluate((el) => el === document.activeElement), true, "the field takes the focus");
    await input.pressSequentially("P");
    await page.waitForTimeout(500);
    assert.deepEqual(requests.geocoding, [], "one letter sends nothing");

    await input.pressSequentially("o");
    while (!requests.geocoding.includes("Po")) await page.waitForTimeout(50);
    await input.fill("Porto");
    await page.waitForSelector(".city-result");
    assert.equal((await resultLabels(page))[0], "Porto");
    assert.equal(await page.locator(".city-result").first().locator(".city-sub").textContent(), "Porto, Portugal");
    await page.waitForTimeout(1600);
    assert.deepEqual([requests.geocoding[0], requests.geocoding.at(-1)], ["Po", "Porto"]);
    assert.equal((await resultLabels(page)).includes("Pocinho"), false, "the slow answer to \"Po\" is dropped");

    await page.locator(".city-result").first().click();
    await page.waitForSelector(".clock-pop", { state: "detached" });
    assert.deepEqual(await cardLabels(page), ["Nova Iorque", "Lisboa", "Porto", "Tóquio"]);
    assert.deepEqual(await toastTexts(page), ["Porto adicionado aos relógios"]);
    await context.close();
  });

  it("matches zone names alone when the place search fails, and tells of a clock already there", async () => {
    const { context, page } = await openMain({ places: () => ({ results: null }) });
    await page.route(/geocoding-api/, (route) => route.fulfill({ status: 503, headers: cors, body: "" }));
    await page.click(".clock-add");
    await page.locator(".clock-pop input").fill("lisbon");
    await page.waitForSelector(".city-result");
    assert.deepEqual(await resultLabels(page), ["Lisbon"]);
    assert.equal(await page.locator(".city-result .city-sub").textContent(), "Europe/Lisbon");
    await page.locator(".city-result").click();
    await page.waitForSelector(".clock .clock-label >> text=Lisbon");
    await page.click(".clock-add");
    await page.locator(".clock-pop input").fill("lisbon");
    await page.waitForSelector(".city-result");
    await page.locator(".city-result").click();
    assert.equal((await toastTexts(page)).at(-1), "Lisbon já está nos relógios");
    assert.equal(await page.locator(".clock-pop").count(), 1, "the pop-over stays open when nothing was added");
    assert.equal(await page.locator(".clock-pop input").inputValue(), "");
    await page.locator(".clock-pop input").fill("são");
    await page.waitForSelector(".city-result");
    assert.ok((await page.locator(".city-result .city-sub").allTextContents()).includes("America/Sao_Paulo"));
    await context.close();
  });

  it("closes the pop-over with Escape without passing it on, and by a press outside", async () => {
    const { context, page } = await openMain();
    await page.evaluate(() => window.addEventListener("keydown", (e) => (window.lastKey = e.key)));
    await page.click(".clock-add");
    await page.waitForSelector(".clock-pop");
    await page.keyboard.press("Escape");
    await page.waitForSelector(".clock-pop", { state: "detached" });
    assert.equal(await page.evaluate(() => window.lastKey), undefined, "the window never saw the Escape");
    await page.click(".clock-add");
    await page.waitForSelector(".clock-pop");
    await page.mouse.click(700, 600);
    await page.waitForSelector(".clock-pop", { state: "detached" });
    await context.close();
  });

  it("removes a clock from its card and puts it back with Anular", async () => {
    const { context, page } = await openMain();
    const card = page.locator(".clock", { hasText: "Lisboa" });
    await card.hover();
    await card.locator(".clock-remove").click();
    // No clock is local now: an automatic one of the computer's city, without a remove button.
    assert.deepEqual(await cardLabels(page), ["Nova Iorque", "Lisbon", "Tóquio"]);
    assert.equal(await page.locator(".clock", { hasText: "Lisbon" }).locator(".clock-remove").count(), 0);
    assert.deepEqual(await toastTexts(page), ["Lisboa removido dos relógios"]);
    await page.click(".toast .toast-action");
    assert.deepEqual(await cardLabels(page), ["Nova Iorque", "Lisboa", "Tóquio"]);
    const stored = await page.evaluate(() => window.app.state().settings.clocks.map((c) => c.id));
    assert.deepEqual(stored, ["lis", "nyc", "tyo"]);
    await context.close();
  });

  it("shows the planner on a double-click beside the cards", async () => {
    const { context, page } = await openMain();
    await page.locator(".clock", { hasText: "Tóquio" }).dblclick();
    await page.waitForSelector(".pl-grid");
    await context.close();
  });
});

const forecastAnswer = {
  utc_offset_seconds: 3600,
  current: { temperature_2m: 18.4, apparent_temperature: 17.2, relative_humidity_2m: 71, weather_code: 2, wind_speed_10m: 13.6, is_day: 1 },
  daily: {
    time: ["2024-05-08", "2024-05-09", "2024-05-10"],
    weather_code: [2, 61, 0],
    temperature_2m_max: [21, 17, 25],
    temperature_2m_min: [13, 12, 14],
    precipitation_probability_max: [10, 80, 0],
    sunrise: ["2024-05-08T06:35", "2024-05-09T06:34", "2024-05-10T06:33"],
    sunset: ["2024-05-08T20:38", "2024-05-09T20:39", "2024-05-10T20:40"],
  },
};

function storedWeather() {
  const hour = 3_600_000;
  return {
    fetchedAt: now.getTime(),
    place: "Lisboa",
    current: { temp: 18.4, feels: 17.2, code: 2, isDay: true, wind: 13.6, humidity: 71 },
    daily: forecastAnswer.daily.time.map((date, i) => ({
      date,
      code: forecastAnswer.daily.weather_code[i],
      max: forecastAnswer.daily.temperature_2m_max[i],
      min: forecastAnswer.daily.temperature_2m_min[i],
      precip: forecastAnswer.daily.precipitation_probability_max[i],
      sunrise: "",
      sunset: "",
    })),
    hourly: Array.from({ length: 24 }, (_, i) => ({ time: at(8, 0) + i * hour, temp: 12 + i / 2, code: i > 10 ? 61 : 1, precip: 0 })),
  };
}

describe("the right panel", () => {
  it("shows the next meeting, today's load with its overlap, and the join button", async () => {
    const events = [
      localEvent("Revisão", at(8, 10, 30), at(8, 11, 30), { meetingUrl: "https://meet.google.com/abc-defg-hij", meetingProvider: "Google Meet" }),
      localEvent("Equipa", at(8, 11), at(8, 12)),
      localEvent("Cedo", at(8, 8), at(8, 9)),
    ];
    const { context, page, errors } = await openMain({ events });
    const panel = page.locator(".rpanel");
    assert.equal(await panel.locator(".rp-next-title").textContent(), "Revisão");
    assert.equal(await panel.locator(".rp-countdown").textContent(), "começa em 30 min");
    assert.equal(await panel.locator(".rp-join span").first().textContent(), "Entrar no Google Meet");
    assert.equal(await panel.locator(".rp-join .kbd").textContent(), "Ctrl J");
    assert.equal(await panel.locator(".rp-stats").textContent(), "3 reuniões, 1 h 30 ocupado, 7 h 30 livre no horário");
    assert.equal(await panel.locator(".rp-warn").textContent(), "1 sobreposição hoje");
    assert.deepEqual(await panel.locator(".rp-row-title").allTextContents(), ["Revisão", "Equipa"]);
    assert.equal(await panel.locator(".rp-row-title.is-conflict").count(), 2);
    await panel.locator(".rp-next-title").click();
    assert.equal(await page.evaluate(() => window.app.state().selectedId), "local:Revisão");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("shows the stored forecast, and a failing forecast service brings no notice", async () => {
    const { context, page, requests, errors } = await openMain({ state: { weather: storedWeather(), clockWeather: { lis: { temp: 18.4, code: 2, isDay: true } } } });
    const panel = page.locator(".rpanel");
    assert.equal(await panel.locator(".rp-sub").nth(1).textContent(), "Lisboa");
    assert.equal(await panel.locator(".wx-temp").textContent(), "18°");
    assert.equal(await panel.locator(".wx-now-text span").first().textContent(), "Parcialmente nublado");
    assert.equal(await panel.locator(".wx-line").textContent(), "Vento 14 km/h · Humidade 71%");
    // Twelve hours from 09:30 on: the forecast hours 10:00 to 21:00, night from 20:00.
    assert.equal(await panel.locator(".wx-hour").count(), 12);
    assert.equal(await panel.locator(".wx-hour .muted").first().textContent(), "10");
    assert.deepEqual(await panel.locator(".wx-day-name").allTextContents(), ["Hoje", "qui", "sex"]);
    assert.deepEqual(await panel.locator(".wx-precip").allTextContents(), ["", "80%", ""]);
    // Rainy Thursday 12–17° on a week from 12° to 25°.
    const bar = await panel.locator(".wx-range-fill").nth(1).evaluate((el) => [el.style.left, el.style.width].map(parseFloat));
    assert.equal(bar[0], 0);
    assert.ok(Math.abs(bar[1] - (5 / 13) * 100) < 0.01);
    assert.equal(await page.locator(".clock", { hasText: "Lisboa" }).locator(".clock-wx").textContent(), "18°");
    assert.equal(await page.locator(".clock .wx").first().getAttribute("aria-label"), "Parcialmente nublado");
    await page.waitForTimeout(500);
    assert.equal(await page.locator(".toast").count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("shows the loading text before a forecast and hides with the title-bar toggle", async () => {
    const { context, page } = await openMain();
    assert.equal(await page.locator(".rpanel .rp-section", { hasText: "Meteorologia" }).locator(".rp-text").textContent(), "A carregar…");
    const toggle = page.getByRole("button", { name: "Mostrar ou esconder painel lateral" });
    assert.equal(await toggle.getAttribute("aria-pressed"), "true");
    await toggle.click();
    await page.waitForSelector(".rpanel", { state: "detached" });
    assert.equal(await page.locator(".app.with-panel").count(), 0);
    assert.equal(await toggle.getAttribute("aria-pressed"), "false");
    await context.close();
  });
});

describe("the planner", () => {
  it("selects an hour, copies the times and opens the editor at it", async () => {
    const { context, page, errors } = await openMain({ events: [localEvent("Ocupado", at(8, 14), at(8, 15))] });
    await page.click('.nav-item:has-text("Fusos horários")');
    await page.waitForSelector(".pl-grid");
    assert.deepEqual(await page.locator(".pl-label strong").allTextContents(), ["Lisboa", "Nova Iorque", "Tóquio", "O seu calendário"]);
    assert.equal(await page.locator(".pl-shared").textContent(), "Não há horas de trabalho comuns a todas as cidades neste dia.");
    assert.equal(await page.locator(".pl-block").count(), 1);
    const lisbonCells = page.locator(".pl-row").nth(0).locator(".pl-cell");
    await lisbonCells.nth(15).click();
    assert.equal(await lisbonCells.nth(15).evaluate((el) => el.classList.contains("is-sel")), true);
    assert.deepEqual(await page.locator(".pl-selected li strong").allTextContents(), ["15:00", "10:00", "23:00"]);
    assert.deepEqual(await page.locator(".pl-selected li.off-hours span").first().textContent(), "Tóquio");
    await page.click('button:has-text("Copiar horários")');
    await page.waitForFunction(() => window.copied.length === 1);
    assert.equal(await page.evaluate(() => window.copied[0]), "15:00 Lisboa (qua 8 mai)\n10:00 Nova Iorque (qua 8 mai)\n23:00 Tóquio (qua 8 mai)");
    assert.deepEqual(await toastTexts(page), ["Horários copiados"]);
    await page.click('button:has-text("Criar evento a esta hora")');
    const draft = await page.evaluate(() => window.app.state().editor);
    assert.equal(draft.start, at(8, 15));
    assert.equal(draft.end, at(8, 16));
    // A second click on the selected column clears the selection.
    await page.keyboard.press("Escape");
    await lisbonCells.nth(15).click();
    assert.equal(await page.locator(".pl-selected").count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe("the availability finder", () => {
  it("previews the text, leaves a slot out of it, and holds a slot", async () => {
    const { context, page, errors } = await openMain({
      settings: { availability: { days: 2, duration: 60, buffer: 0, minNoticeHours: 2, otherTz: null, otherTzWorkHours: true, zones: ["America/New_York"] } },
      events: [localEvent("Almoço", at(8, 13), at(8, 14))],
    });
    await page.click('.nav-item:has-text("Disponibilidade")');
    await page.waitForSelector(".av-text");
    assert.equal(await page.locator(".av-total").textContent(), "3 janelas, 14 h no total");
    assert.equal(
      await page.locator(".av-text").textContent(),
      [
        "Tenho disponibilidade nos seguintes horários (Lisboa / Nova Iorque):",
        "",
        "Quarta-feira, 8 de maio",
        "  12:00–13:00 Lisboa (07:00–08:00 Nova Iorque)",
        "  14:00–18:00 Lisboa (09:00–13:00 Nova Iorque)",
        "Quinta-feira, 9 de maio",
        "  09:00–18:00 Lisboa (04:00–13:00 Nova Iorque)",
      ].join("\n"),
    );
    const first = page.locator(".av-slot-btn").first();
    assert.equal(await first.getAttribute("title"), "Excluir do texto");
    await first.click();
    assert.equal(await first.getAttribute("title"), "Incluir no texto");
    assert.equal(await first.evaluate((el) => el.classList.contains("is-off")), true);
    assert.equal(await page.locator(".av-total").textContent(), "2 janelas, 13 h no total");
    assert.equal((await page.locator(".av-text").textContent()).includes("12:00–13:00"), false);

    await page.click('button:has-text("Copiar texto")');
    await page.waitForFunction(() => window.copied.length === 1);
    assert.deepEqual(await toastTexts(page), ["Disponibilidade copiada"]);

    const hold = page.locator(".av-hold").nth(1);
    assert.equal(await hold.getAttribute("title"), "Reservar 1 h neste intervalo");
    await hold.click();
    const held = await page.evaluate(() => window.app.state().localEvents.find((e) => e.title === "Reservado"));
    assert.equal(held.start, at(8, 14));
    assert.equal(held.end, at(8, 15));
    assert.equal(held.kind, "event");
    await page.waitForFunction(() => document.querySelector(".av-total")?.textContent === "2 janelas, 12 h no total");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("offers the clocks' other zones as client zones, and keeps only the client's working hours", async () => {
    const { context, page } = await openMain({ settings: { availability: { days: 1, duration: 30, buffer: 0, minNoticeHours: 0, otherTz: null, otherTzWorkHours: true, zones: [] } } });
    await page.click('.nav-item:has-text("Disponibilidade")');
    await page.waitForSelector(".av-text");
    const options = await page.locator(".av-controls select").nth(4).locator("option").allTextContents();
    assert.deepEqual(options, ["Nenhum", "Nova Iorque", "Tóquio"]);
    await page.locator(".av-controls select").nth(4).selectOption("America/New_York");
    await page.waitForSelector(".av-slot-btn .muted");
    assert.equal(await page.locator(".av-slot-btn strong").allTextContents().then((t) => t.join(",")), "14:00–18:00");
    assert.equal(await page.locator(".av-slot-btn .muted").textContent(), "09:00–13:00 Nova Iorque");
    const stored = await page.evaluate(() => window.app.state().settings.availability);
    assert.equal(stored.otherTz, "America/New_York");
    assert.deepEqual(stored.zones, ["America/New_York"]);
    await context.close();
  });
});
