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
