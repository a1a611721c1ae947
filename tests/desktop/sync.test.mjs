// The real program synchronising an ICS feed served on 127.0.0.1: the seeded
// source is drawn and its cache and state documents are written; with the feed
// gone, a forced synchronisation shows the error and keeps the cache.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { userDirs, waitFor, withSession } from "./support.mjs";

function pad(n) {
  return String(n).padStart(2, "0");
}

// Today 10:00 to 11:00 in the program's zone, as UTC ICS times.
function todayAt(hour) {
  const d = new Date();
  d.setHours(hour, 0, 0, 0);
  return `${d.getUTCFullYear()}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T${pad(d.getUTCHours())}${pad(d.getUTCMinutes())}00Z`;
}

const feed = [
  "BEGIN:VCALENDAR",
  "VERSION:2.0",
  "PRODID:-//test//feed//EN",
  "BEGIN:VEVENT",
  "UID:seeded-1@test",
  `DTSTAMP:${todayAt(8)}`,
  `DTSTART:${todayAt(10)}`,
  `DTEND:${todayAt(11)}`,
  "SUMMARY:Reunião do feed",
  "END:VEVENT",
  "END:VCALENDAR",
  "",
].join("\r\n");

function startFeed() {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push({ url: req.url, accept: req.headers.accept });
    res.writeHead(200, { "content-type": "text/calendar; charset=utf-8" });
    res.end(feed);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({ server, requests, port: server.address().port })));
}

const readJson = (file) => (existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : null);

test("an ICS feed on 127.0.0.1 is drawn, cached and kept when it goes away", async () => {
  const { server, requests, port } = await startFeed();
  const { env } = userDirs();
  const folder = join(env.XDG_DATA_HOME, "pt.orvalis.desktop");
  mkdirSync(folder, { recursive: true });
  const source = {
    id: "ics-seed",
    kind: "ics",
    name: "Feed de teste",
    color: "#0F8B8D",
    enabled: true,
    url: `http://127.0.0.1:${port}/feed.ics`,
    countsAsBusy: true,
    reminders: false,
  };
  // No holidays, weather or clocks: nothing but the feed reaches the network.
  writeFileSync(
    join(folder, "settings.json"),
    JSON.stringify({ sources: [source], weather: null, clocks: [], globalHotkeys: false, view: "week" }),
  );
  const cacheFile = join(folder, "events-cache.json");
  const stateFile = join(folder, "state.json");

  try {
    await withSession(env, [], async (session) => {
      const drawn = () =>
        session.execute(`return [...document.querySelectorAll('[data-event-id^="ics-seed:"]')].map((el) => el.textContent);`);
      const titles = await waitFor(async () => ((await drawn()).length > 0 ? drawn() : null), { timeout: 20000, what: "the feed's event" });
      assert.ok(titles[0].includes("Reunião do feed"), titles[0]);
      assert.equal(requests[0].url, "/feed.ics");
      assert.equal(requests[0].accept, "text/calendar, text/plain, */*");

      const cache = await waitFor(() => readJson(cacheFile)?.["ics-seed"], { timeout: 15000, what: "events-cache.json" });
      assert.equal(cache.length, 1);
      assert.equal(cache[0].title, "Reunião do feed");
      const state = await waitFor(() => (readJson(stateFile)?.sync?.["ics-seed"]?.state === "ok" ? readJson(stateFile) : null), {
        timeout: 15000,
        what: "state.json",
      });
      assert.equal(typeof state.sync["ics-seed"].lastSync, "number");

      await new Promise((ok) => server.close(ok));
      server.closeAllConnections?.();
      await session.execute(`document.querySelector(".tb-sync").click();`);
      const notice = await waitFor(
        () => session.execute(`return [...document.querySelectorAll(".toast.error span")].map((el) => el.textContent).find((t) => t.startsWith("Feed de teste: ")) ?? null;`),
        { timeout: 20000, what: "the error notice" },
      );
      assert.ok(notice.length > "Feed de teste: ".length, notice);

      const failed = await waitFor(() => (readJson(stateFile)?.sync?.["ics-seed"]?.state === "error" ? readJson(stateFile) : null), {
        timeout: 15000,
        what: "the error in state.json",
      });
      assert.equal(failed.sync["ics-seed"].lastSync, state.sync["ics-seed"].lastSync);
      assert.deepEqual(readJson(cacheFile)["ics-seed"], cache);
      assert.ok((await drawn()).length > 0, "the cached event is still drawn");
    });
  } finally {
    server.close();
  }
});
