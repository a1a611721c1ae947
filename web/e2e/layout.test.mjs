// The calendar page's layout at the window sizes the program runs at: event text
// inside its blocks, the all-day row holding its chip, the toolbar heading, the
// quick-add row and the styled selects in both themes.
// The clock is fixed at Wednesday 8 May 2024, 10:00 in Lisbon.
// Run with `node --test e2e/layout.test.mjs` from web/ after `vite build`.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { at, localEvent, openCalendarPage, pageSuite } from "./support.mjs";

const pages = pageSuite("orvalis-layout-", ["app"]);

const sizes = [
  [1040, 640],
  [1440, 900],
  [1920, 1080],
];

async function openApp({ size = [1440, 900], ...documents } = {}) {
  const opened = await openCalendarPage(pages.browser, `${pages.origin}/app/`, documents);
  await opened.page.setViewportSize({ width: size[0], height: size[1] });
  return opened;
}

const blocks = [
  localEvent("short", at(7, 10), at(7, 10, 30), { title: "Chamada com a ACME sobre o contrato" }),
  localEvent("tiny", at(7, 12), at(7, 12, 20), { title: "OK", meetingUrl: "https://meet.google.com/abc-defg-hij" }),
  localEvent("hour", at(8, 14), at(8, 15), { title: "Revisão semanal da equipa de produto e engenharia" }),
  localEvent("forty", at(9, 9), at(9, 9, 40), { title: "Revisão semanal da equipa" }),
  localEvent("placed", at(9, 11), at(9, 12, 7), { title: "Workshop de planeamento trimestral", location: "Porto, sala 4" }),
  localEvent("long", at(10, 13), at(10, 16), { title: "Sessão longa com um título que ocupa muitas linhas na coluna", location: "Lisboa" }),
];

/** Each block's box and the boxes of its text parts, with what the title holds. */
const measureBlocks = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".tg-col .ev-block")].map((block) => {
      const rect = (el) => {
        const r = el.getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, width: r.width, height: r.height };
      };
      const title = block.querySelector(".ev-title");
      const line = block.querySelector(".ev-line");
      return {
        id: block.dataset.eventId,
        short: block.classList.contains("is-short"),
        block: rect(block),
        line: line && rect(line),
        title: { ...rect(title), fits: title.scrollWidth <= title.clientWidth },
        parts: [...block.querySelectorAll(".ev-title, .ev-time, .ev-loc")].map((el) => ({ name: el.className, ...rect(el) })),
      };
    }),
  );

const inside = (inner, outer) =>
  inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5 && inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5;

describe("event blocks", () => {
  for (const [width, height] of sizes) {
    it(`draw only whole lines inside their blocks at ${width}×${height}`, async () => {
      const { context, page, errors } = await openApp({ size: [width, height], events: blocks });
      const measured = await measureBlocks(page);
      assert.equal(measured.length, blocks.length);
      for (const b of measured) {
        if (b.short) {
          // One line: the title has the width first, the time only what is left.
          assert.ok(b.title.width > 0, `${b.id}: the title shows`);
          assert.ok(inside(b.title, b.line), `${b.id}: the title stays on the line`);
          assert.ok(b.title.fits || b.title.width >= b.line.width - 1, `${b.id}: the title is cut only when it fills the line`);
          const time = b.parts.find((p) => p.name === "ev-time");
          assert.ok(inside(time, b.line) || time.top >= b.line.bottom - 0.5, `${b.id}: the time is whole or out of sight`);
          if (!b.title.fits) assert.ok(time.top >= b.line.bottom - 0.5, `${b.id}: the time gives way before the title`);
        } else {
          for (const part of b.parts) assert.ok(inside(part, b.block), `${b.id}: ${part.name} inside the block (${JSON.stringify(part)} in ${JSON.stringify(b.block)})`);
          const lines = b.title.height / 15;
          assert.ok(Math.abs(lines - Math.round(lines)) < 0.05, `${b.id}: whole title lines (${b.title.height} px)`);
        }
      }
      assert.equal(measured.find((b) => b.id === "local:short").short, true);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe("the all-day row", () => {
  it("holds its chip of hidden items while collapsed", async () => {
    const day = (id, from, to) => localEvent(id, at(from, 0), at(to, 0), { allDay: true });
    const { context, page } = await openApp({ events: [day("a", 6, 9), day("b", 8, 9), day("c", 8, 9), day("d", 8, 9)] });
    const chip = await page.locator(".more-chip").boundingBox();
    const row = await page.locator(".tg-lanes").boundingBox();
    assert.equal(await page.locator(".more-chip").textContent(), "+1 mais");
    assert.ok(chip.y + chip.height <= row.y + row.height, `chip bottom ${chip.y + chip.height} within row bottom ${row.y + row.height}`);
    assert.ok(chip.y >= row.y);
    await page.locator(".more-chip").click();
    assert.equal(await page.locator(".more-chip").count(), 0);
    assert.equal(await page.locator(".tg-lanes .lane-bar").count(), 4);
    await context.close();
  });
});

/** The computed colour of a custom property, as the style engine writes colours. */
const tokenColour = (page, token) =>
  page.evaluate((name) => {
    const probe = document.createElement("div");
    probe.style.color = `var(${name})`;
    document.body.append(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, token);

const styleOf = (locator, names) =>
  locator.evaluate((el, keys) => Object.fromEntries(keys.map((key) => [key, getComputedStyle(el)[key]])), names);

describe("fields", () => {
  for (const colorScheme of ["light", "dark"]) {
    it(`give quick add a 50 px borderless row with 15 px text in ink (${colorScheme})`, async () => {
      const { context, page } = await openApp({ colorScheme });
      await page.keyboard.press("q");
      const input = page.locator(".quick-input");
      await input.fill("Reunião amanhã");
      assert.equal((await page.locator(".quick-input-row").boundingBox()).height, 50);
      const style = await styleOf(input, ["borderTopWidth", "borderBottomWidth", "boxShadow", "fontSize", "color", "outlineStyle"]);
      assert.deepEqual(style, {
        borderTopWidth: "0px",
        borderBottomWidth: "0px",
        boxShadow: "none",
        fontSize: "15px",
        color: await tokenColour(page, "--ink"),
        outlineStyle: "none",
      });
      await context.close();
    });

    it(`draw selects like the inputs, with the page's arrow (${colorScheme})`, async () => {
      const { context, page } = await openApp({ colorScheme });
      await page.locator(".cal-toolbar").getByRole("button", { name: "Novo evento" }).click();
      // The editor loads on first use and then focuses its title; unfocused, the focus ring is not in the way.
      await page.waitForFunction(() => document.activeElement?.getAttribute("name") === "title");
      await page.evaluate(() => document.activeElement?.blur());
      const keys = ["borderTopColor", "borderTopWidth", "backgroundColor", "borderRadius", "height"];
      const input = await styleOf(page.locator('.ed-modal input[name="title"]'), keys);
      assert.equal(input.backgroundColor, await tokenColour(page, "--surface"));
      assert.equal(input.borderTopColor, await tokenColour(page, "--line"));
      for (const select of await page.locator(".ed-modal select").all()) {
        const style = await styleOf(select, [...keys, "appearance", "backgroundImage"]);
        assert.equal(style.appearance, "none");
        assert.match(style.backgroundImage, /linear-gradient/);
        assert.deepEqual(
          Object.fromEntries(keys.map((key) => [key, style[key]])),
          input,
          "the select's frame is the input's",
        );
      }
      await context.close();
    });
  }
});

describe("one-line labels", () => {
  it("keeps the all-day label in the 56 px gutter on one line", async () => {
    for (const language of ["pt", "en"]) {
      const { context, page } = await openApp({ settings: { language }, size: [1040, 640] });
      const label = page.locator(".tg-allday-label");
      const lines = await label.evaluate((el) => {
        const range = document.createRange();
        range.selectNodeContents(el);
        return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
      });
      assert.equal(lines, 1, `${language}: one line`);
      assert.equal(await label.evaluate((el) => el.scrollWidth <= el.clientWidth), true, `${language}: not cut`);
      await context.close();
    }
  });

  it("keeps every month's heading of the month picker whole on one line at 1280 px and below", async () => {
    for (const width of [1040, 1280]) {
      const { context, page } = await openApp({ size: [width, 800] });
      const title = page.locator(".mini-title");
      for (let month = 0; month < 12; month++) {
        const shape = await title.evaluate((el) => ({ text: el.textContent, height: el.getBoundingClientRect().height, whole: el.scrollWidth <= el.clientWidth }));
        const lineHeight = await title.evaluate((el) => parseFloat(getComputedStyle(el).lineHeight));
        assert.ok(shape.height <= lineHeight + 1, `${width}: ${shape.text} on one line`);
        assert.ok(shape.whole, `${width}: ${shape.text} not cut`);
        await page.locator(".mini-head").getByRole("button", { name: "Seguinte" }).click();
      }
      await context.close();
    }
  });
});

describe("the toolbar at the smallest window", () => {
  const cases = [
    ["pt", "day", "2026-12-16T10:00:00Z", "Quarta-feira, 16 de dezembro de 2026", "Novo evento"],
    ["pt", "week", "2026-12-30T10:00:00Z", "28 dez 2026 – 3 jan 2027", "Novo evento"],
    ["pt", "workweek", "2026-09-30T10:00:00Z", "28 set – 2 out 2026", "Novo evento"],
    ["en", "day", "2026-09-16T10:00:00Z", "Wednesday, 16 September 2026", "New event"],
  ];
  for (const [language, view, clock, heading, newEvent] of cases) {
    it(`shows the whole heading "${heading}" at 1040×640`, async () => {
      const { context, page } = await openApp({ settings: { language, view }, size: [1040, 640] });
      await page.clock.setFixedTime(new Date(clock));
      await page.reload();
      await page.waitForSelector(".tg-col");
      const title = page.locator(".cal-title");
      assert.equal(await title.textContent(), heading);
      assert.equal(await title.evaluate((el) => el.scrollWidth <= el.clientWidth), true, "not ellipsised");
      // Everything stays inside the toolbar, and the buttons keep their names.
      const toolbar = await page.locator(".cal-toolbar").boundingBox();
      for (const box of await page.locator(".cal-toolbar > *").evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON()))) {
        assert.ok(box.right <= toolbar.x + toolbar.width + 0.5 && box.left >= toolbar.x - 0.5, `inside the toolbar: ${JSON.stringify(box)}`);
      }
      await page.locator(".cal-toolbar").getByRole("button", { name: newEvent, exact: true }).click();
      await page.waitForSelector(".ed-modal");
      await context.close();
    });
  }

  it("keeps the toolbar on one row with labelled buttons in a large window", async () => {
    const { context, page } = await openApp({ settings: { view: "day" }, size: [1920, 1080] });
    assert.equal(await page.locator(".cal-new").innerText(), "Novo evento");
    const tops = await page.locator(".cal-toolbar > *").evaluateAll((els) => new Set(els.filter((el) => el.offsetWidth > 0).map((el) => Math.round(el.getBoundingClientRect().top + el.getBoundingClientRect().height / 2))).size);
    assert.equal(tops, 1);
    await context.close();
  });
});
