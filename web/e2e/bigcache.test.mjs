// The calendar page with a large event cache: 20,000 cached events of a feed
// in local storage. Paging keeps the blocks right, and the first week shows
// what a page loaded on that week shows. The first frame is drawn before the
// rest of the cache is read: its blocks are those of the whole cache.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { dist, now, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-bigcache-", ["app"], [["/", dist]]);

const day = 86_400_000;
const feed = { id: "ics-big", kind: "ics", name: "Feed", color: "#0F8B8D", enabled: true, url: "demo:big", countsAsBusy: true };

// 20,000 events around the fixed clock, about 500 in each week: timed ones of
// many lengths, some a day long, some across midnight. Fixed seed, same list each run.
function bigCache() {
  let seed = 7;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
  const base = now.getTime();
  const events = [];
  for (let i = 0; i < 20_000; i++) {
    const start = base + Math.floor((random() - 0.5) * 280) * day + Math.floor(random() * 96) * 900_000;
    // Every 97th lasts a whole day and goes to the all-day row.
    const length = i % 97 === 0 ? day : (1 + Math.floor(random() * 8)) * 900_000;
    events.push({ id: `ics-big:${i}`, uid: `u${i}`, sourceId: "ics-big", title: `Evento ${i}`, start, end: start + length, allDay: false });
  }
  return { "ics-big": events };
}

/** One row per block of the grid: event, column, place, size, text and classes. */
function blockRows(withClasses) {
  const rows = [...document.querySelectorAll(".tg-col .ev-block, .tg-allday .lane-bar")].map((el) => {
    const s = el.style;
    const where = el.closest(".tg-col")?.getAttribute("data-date") ?? "all-day";
    return [el.getAttribute("data-event-id"), where, s.top, s.height, s.left, s.width, el.textContent, withClasses ? el.className : ""].join("|");
  });
  return rows.sort();
}

async function openWith(cache, clock) {
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  await context.addInitScript(
    ([settingsDoc, cacheDoc, rowsSource]) => {
      localStorage.setItem("orvalis:settings.json", settingsDoc);
      localStorage.setItem("orvalis:events-cache.json", cacheDoc);
      // The blocks as the first frame with events draws them.
      const rows = new Function(`return (${rowsSource})`)();
      new MutationObserver((_, observer) => {
        if (!document.querySelector(".tg-col .ev-block")) return;
        observer.disconnect();
        window.firstBlocks = rows(true);
      }).observe(document, { childList: true, subtree: true });
    },
    [JSON.stringify({ sources: [feed], view: "week" }), cache, blockRows.toString()],
  );
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(clock);
  await page.goto(`${pages.origin}/app/`);
  await page.waitForSelector(".tg-col .ev-block");
  return { context, page, errors };
}

/** Every block of the grid, with or without its classes. */
const blocks = (page, withClasses = true) => page.evaluate(`(${blockRows.toString()})(${withClasses})`);

describe("a cache of 20,000 events", () => {
  const cache = JSON.stringify(bigCache());

  it("draws the first week as the whole cache gives it, before the rest of the cache is in", async () => {
    const { context, page, errors } = await openWith(cache, now);
    const first = await page.evaluate(() => window.firstBlocks);
    assert.ok(first.length > 300, `${first.length} blocks in the first frame`);
    // January lies months before the shown week: its busy days show once the whole cache is in.
    const main = page.getByRole("main");
    await main.getByRole("tab", { name: "Ano" }).click();
    await page.waitForSelector('.yv-day[data-date="2024-01-16"]:not(.lvl-0)');
    await main.getByRole("tab", { name: "Semana", exact: true }).click();
    await page.waitForSelector('.tg-col[data-date="2024-05-06"] .ev-block');
    assert.deepEqual(await blocks(page), first);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("pages to the next week and back with the blocks of a full load", async () => {
    const { context, page, errors } = await openWith(cache, now);
    const first = await blocks(page);
    assert.ok(first.length > 300, `${first.length} blocks in the first week`);

    await page.getByRole("main").getByRole("button", { name: "Seguinte" }).click();
    await page.waitForSelector('.tg-col[data-date="2024-05-13"]');
    const next = await blocks(page, false);
    await page.getByRole("main").getByRole("button", { name: "Anterior" }).click();
    await page.waitForSelector('.tg-col[data-date="2024-05-06"]');
    assert.deepEqual(await blocks(page), first, "back on the first week");
    assert.deepEqual(errors, []);
    await context.close();

    // A page whose clock starts a week later opens on that week.
    const later = await openWith(cache, new Date(now.getTime() + 7 * day));
    await later.page.waitForSelector('.tg-col[data-date="2024-05-13"]');
    assert.deepEqual(await blocks(later.page, false), next, "the next week, paged to and loaded");
    await later.context.close();
  });
});
