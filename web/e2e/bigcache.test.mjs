// The calendar page with a large event cache: 20,000 cached events of a feed
// in local storage. Paging keeps the blocks right, and the first week shows
// what a page loaded on that week shows.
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

async function openWith(cache, clock) {
  const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT" });
  await context.addInitScript(
    ([settingsDoc, cacheDoc]) => {
      localStorage.setItem("orvalis:settings.json", settingsDoc);
      localStorage.setItem("orvalis:events-cache.json", cacheDoc);
    },
    [JSON.stringify({ sources: [feed], view: "week" }), cache],
  );
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(clock);
  await page.goto(`${pages.origin}/app/`);
  await page.waitForSelector(".tg-col .ev-block");
  return { context, page, errors };
}

/** Every block of the grid: event, column, place and size, with or without its classes. */
const blocks = (page, withClasses = true) =>
  page.evaluate((classes) => {
    const rows = [...document.querySelectorAll(".tg-col .ev-block, .tg-allday .lane-bar")].map((el) => {
      const s = el.style;
      const where = el.closest(".tg-col")?.getAttribute("data-date") ?? "all-day";
      return [el.getAttribute("data-event-id"), where, s.top, s.height, s.left, s.width, el.textContent, classes ? el.className : ""].join("|");
    });
    return rows.sort();
  }, withClasses);

describe("a cache of 20,000 events", () => {
  const cache = JSON.stringify(bigCache());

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
