// The world clocks and the side panel in the real program, in a set time zone
// and without a network: the program's requests go to a proxy at a closed local
// port, so every forecast request fails as it would offline (the driver's own
// loopback connections bypass it).
import { test } from "node:test";
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { freePort, userDirs, waitFor, withSession } from "./support.mjs";

const zone = "Asia/Tokyo";

/** The wall time now in the zone, as the page writes it (24-hour, two digits). */
const wallTime = (instant) => new Intl.DateTimeFormat("pt-PT", { timeZone: zone, hour: "2-digit", minute: "2-digit", hourCycle: "h23" }).format(instant);

test("the strip shows the computer's own clock and the times; no weather and no notice without a network", async () => {
  const { env } = userDirs();
  const closed = `http://127.0.0.1:${await freePort()}`;
  await withSession({ ...env, TZ: zone, https_proxy: closed, http_proxy: closed, HTTPS_PROXY: closed, HTTP_PROXY: closed, no_proxy: "127.0.0.1,localhost", NO_PROXY: "127.0.0.1,localhost" }, [], async (session) => {
    await session.setScriptTimeout(20000);
    await waitFor(() => session.execute("return document.querySelectorAll('.clock-bar .clock').length > 0;"), { what: "the clock strip", timeout: 20000 });
    const before = Date.now();
    const cards = await session.execute(
      `return [...document.querySelectorAll('.clock-bar .clock')].map((card) => ({
         label: card.querySelector('.clock-label').textContent,
         here: card.querySelector('.clock-here') !== null,
         time: card.querySelector('.clock-time').textContent,
         removable: card.querySelector('.clock-remove') !== null,
       }));`,
    );
    const after = Date.now();
    // The default clocks west to east (Lisbon and London share an offset all year and keep
    // their stored order), then the automatic clock of the computer's zone.
    assert.deepEqual(cards.map((c) => c.label), ["Nova Iorque", "São Paulo", "Lisboa", "Londres", "Tokyo"]);
    const local = cards.find((c) => c.here);
    assert.equal(local.label, "Tokyo");
    assert.equal(local.removable, false);
    assert.ok([wallTime(before), wallTime(after)].includes(local.time), `local clock ${local.time}`);
    assert.equal(cards.filter((c) => c.here).length, 1);

    // The forecast requests fail: the panel keeps waiting for one, the clocks show none, and nothing is announced.
    await sleep(4000);
    const state = await session.execute(
      `const weather = [...document.querySelectorAll('.rpanel .rp-section')].find((s) => s.textContent.startsWith('Meteorologia'));
       return { weather: weather?.querySelector('.rp-text')?.textContent ?? null,
                clockWeather: document.querySelectorAll('.clock-wx').length,
                toasts: [...document.querySelectorAll('.toast')].map((t) => t.textContent) };`,
    );
    assert.deepEqual(state, { weather: "A carregar…", clockWeather: 0, toasts: [] });
  });
});

