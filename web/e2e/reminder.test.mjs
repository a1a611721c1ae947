// The reminder page in Chromium with a fake host written to the bridge contract:
// the test plays the main page, sending "reminders:update" and reading back what
// the page sends and asks of the host.
// Run with `node --test e2e/` from web/ after `vite build`.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { dist, launchBrowser, listenLocal, serve } from "./support.mjs";

let server;
let origin;
let browser;

before(async () => {
  server = serve([["/", dist]]);
  origin = await listenLocal(server);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await new Promise((ok) => (server ? server.close(ok) : ok()));
});

// Installed before the page's scripts: records every command, event and window call.
function installFakeHost() {
  const log = { invoked: [], emitted: [], listening: [], closed: 0 };
  const handlers = new Map();
  const resolved = () => Promise.resolve();
  window.__log = log;
  window.__send = (event, payload) => {
    for (const handler of handlers.get(event) ?? []) handler({ payload });
  };
  window.orvalisHost = {
    invoke(cmd, args) {
      log.invoked.push({ cmd, args });
      return Promise.resolve(null);
    },
    listen(event, handler) {
      log.listening.push(event);
      handlers.set(event, [...(handlers.get(event) ?? []), handler]);
      return Promise.resolve(() => handlers.set(event, (handlers.get(event) ?? []).filter((h) => h !== handler)));
    },
    emitTo(label, event, payload) {
      log.emitted.push({ label, event, payload });
      return Promise.resolve();
    },
    window: {
      label: "reminder",
      minimize: resolved,
      toggleMaximize: resolved,
      close() {
        log.closed++;
        return Promise.resolve();
      },
      hide: resolved,
      show: resolved,
      setFocus: resolved,
      setSize: resolved,
      setAlwaysOnTop: resolved,
      isMaximized: () => Promise.resolve(false),
      onResized: () => Promise.resolve(() => undefined),
      startDragging: resolved,
    },
  };
}

// 10:00 in Lisbon on Wednesday 8 May 2024.
const now = new Date("2024-05-08T10:00:00+01:00").getTime();
const minute = 60_000;

function reminder(eventId, start, over = {}) {
  return { eventId, title: `Reunião ${eventId}`, start, end: start + 30 * minute, allDay: false, color: "#2E9E5B", ...over };
}

const update = (reminders, over = {}) => ({ reminders, dark: false, accent: "", lang: "pt", hour12: false, ...over });

async function openPage() {
  const context = await browser.newContext({ viewport: { width: 392, height: 220 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  await context.addInitScript(installFakeHost);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.install({ time: now });
  await page.goto(`${origin}/reminder.html`);
  await page.waitForFunction(() => window.__log.emitted.some((e) => e.event === "reminders:ready"));
  return { context, page, errors };
}

const log = (page) => page.evaluate(() => window.__log);
const send = (page, payload) => page.evaluate((p) => window.__send("reminders:update", p), payload);
const fits = async (page) => (await log(page)).invoked.filter((c) => c.cmd === "fit_reminder_window").map((c) => c.args.height);

describe("the reminder page", () => {
  it("says it is ready once subscribed, and shows the loading text before any list", async () => {
    const { context, page, errors } = await openPage();
    const { listening, emitted, invoked } = await log(page);
    assert.deepEqual(listening, ["reminders:update"]);
    assert.deepEqual(emitted, [{ label: "main", event: "reminders:ready", payload: null }]);
    assert.deepEqual(invoked, []);
    assert.equal(await page.textContent(".rem-empty"), "A carregar…");
    assert.notEqual(await page.getAttribute(".rem-head", "data-drag-region"), null);
    assert.equal(await page.textContent(".rem-head"), "Lembretes");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("draws the cards of an update with the page's look and language", async () => {
    const { context, page, errors } = await openPage();
    await send(
      page,
      update([
        reminder("a", now - 3 * minute, {
          meetingUrl: "https://meet.google.com/abc-defg-hij",
          meetingProvider: "Google Meet",
          location: "https://meet.google.com/abc-defg-hij",
          calendarName: "Trabalho",
        }),
        reminder("b", now + 10 * minute, { location: "Sala 2", calendarName: "Pessoal", color: "#C88A12" }),
        reminder("c", new Date("2024-05-08T00:00:00+01:00").getTime(), { allDay: true, title: "Férias" }),
      ]),
    );
    const cards = await page.$$eval(".rem-item", (items) =>
      items.map((item) => ({
        live: item.classList.contains("is-live"),
        color: item.style.getPropertyValue("--c"),
        when: item.querySelector(".rem-when").textContent,
        range: item.querySelector(".rem-range").textContent,
        title: item.querySelector(".rem-title").textContent,
        sub: item.querySelector(".rem-sub")?.textContent ?? null,
        join: item.querySelector(".btn-join")?.textContent ?? null,
        open: item.querySelector(".rem-open").getAttribute("title"),
        dismiss: item.querySelector(".rem-dismiss").textContent,
        snooze: [...item.querySelectorAll("select option")].map((o) => o.textContent),
      })),
    );
    assert.deepEqual(cards, [
      {
        live: true, color: "#2E9E5B", when: "começou há 3 min", range: "09:57–10:27", title: "Reunião a",
        sub: "Google Meet, Trabalho", join: "Entrar", open: "Abrir", dismiss: "Dispensar",
        snooze: ["Adiar", "1 min", "5 min", "10 min", "15 min", "30 min"],
      },
      {
        live: false, color: "#C88A12", when: "em 10 min", range: "10:10–10:40", title: "Reunião b",
        sub: "Sala 2, Pessoal", join: null, open: "Abrir", dismiss: "Dispensar",
        snooze: ["Adiar", "1 min", "5 min", "10 min", "15 min", "30 min", "Até ao início"],
      },
      {
        live: true, color: "#2E9E5B", when: "Dia inteiro", range: "", title: "Férias",
        sub: null, join: null, open: "Abrir", dismiss: "Dispensar",
        snooze: ["Adiar", "1 min", "5 min", "10 min", "15 min", "30 min"],
      },
    ]);
    assert.equal(await page.$eval(".rem-item select", (s) => s.selectedOptions[0].textContent), "Adiar");
    assert.deepEqual(
      await page.evaluate(() => [document.documentElement.dataset.theme, document.documentElement.dataset.accent, document.documentElement.lang]),
      ["light", "quillon", "pt-PT"],
    );

    await send(page, update([reminder("b", now + 10 * minute)], { dark: true, accent: "plum", lang: "en", hour12: true }));
    assert.deepEqual(
      await page.evaluate(() => [document.documentElement.dataset.theme, document.documentElement.dataset.accent, document.documentElement.lang]),
      ["dark", "plum", "en"],
    );
    assert.match(await page.textContent(".rem-item"), /in 10 min\s*10:10\sam–10:40\sam/i);
    assert.equal(await page.textContent(".rem-dismiss"), "Dismiss");
    assert.ok(!(await log(page)).invoked.some((c) => c.cmd === "set_window_theme"));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("offers until the start only while it is more than 2 minutes away, as the clock runs", async () => {
    const { context, page } = await openPage();
    await send(page, update([reminder("a", now + 2 * minute + 5000)]));
    const hasUntil = () => page.$$eval(".rem-item option", (o) => o.some((x) => x.textContent === "Até ao início"));
    assert.equal(await hasUntil(), true);
    await page.clock.runFor(10_000);
    assert.equal(await hasUntil(), false);
    assert.equal(await page.textContent(".rem-when"), "em 2 min");
    await context.close();
  });

  it("asks for the height of header, list and footer plus 2, and shows the footer only with two", async () => {
    const { context, page } = await openPage();
    await send(page, update([reminder("a", now + 5 * minute)]));
    assert.equal(await page.$(".rem-foot"), null);
    const measure = () =>
      page.evaluate(() => {
        const h = document.querySelector(".rem-head").getBoundingClientRect().height;
        const list = document.querySelector(".rem-list");
        const items = [...list.children].reduce((sum, el) => sum + el.getBoundingClientRect().height, 0);
        const style = getComputedStyle(list);
        const content = items + parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) + parseFloat(style.rowGap) * (list.children.length - 1);
        const f = document.querySelector(".rem-foot")?.getBoundingClientRect().height ?? 0;
        return Math.ceil(h + content + f + 2);
      });
    const one = await measure();
    assert.deepEqual(await fits(page), [one]);

    await send(page, update([reminder("a", now + 5 * minute), reminder("b", now + 8 * minute), reminder("c", now + 9 * minute)]));
    assert.equal(await page.textContent(".rem-foot"), "Dispensar todos");
    const three = await measure();
    assert.ok(three > 220, `three cards are taller than the window: ${three}`);
    assert.deepEqual(await fits(page), [one, three]);

    // Back to one card in the taller window: the window is asked to shrink again.
    await page.setViewportSize({ width: 392, height: three });
    await send(page, update([reminder("a", now + 5 * minute)]));
    assert.deepEqual(await fits(page), [one, three, one]);
    assert.equal(await page.$(".rem-foot"), null);
    await context.close();
  });

  it("sends each action to the main window", async () => {
    const { context, page } = await openPage();
    await send(page, update([reminder("a", now + 5 * minute, { meetingUrl: "https://meet.google.com/abc-defg-hij" }), reminder("b", now + 30 * minute)]));
    const first = page.locator(".rem-item").nth(0);
    const second = page.locator(".rem-item").nth(1);
    await first.locator(".btn-join").click();
    await first.locator("select").selectOption("5");
    await second.locator("select").selectOption("-1");
    await first.locator(".rem-open").click();
    await second.locator(".rem-dismiss").click();
    await page.click(".rem-foot button");
    const actions = (await log(page)).emitted.filter((e) => e.event === "reminders:action");
    assert.ok(actions.every((e) => e.label === "main"));
    assert.deepEqual(
      actions.map((e) => e.payload),
      [
        { eventId: "a", action: "join" },
        { eventId: "a", action: "snooze", minutes: 5 },
        { eventId: "b", action: "snooze", minutes: -1 },
        { eventId: "a", action: "open" },
        { eventId: "b", action: "dismiss" },
        { action: "dismissAll" },
      ],
    );
    // The choice goes back to showing "Adiar".
    assert.equal(await first.locator("select").evaluate((s) => s.selectedOptions[0].textContent), "Adiar");
    await page.click(".rem-head button");
    assert.equal((await log(page)).closed, 1);
    await context.close();
  });
});
