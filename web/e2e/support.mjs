// What the page end-to-end tests share: a static server for the built pages on
// 127.0.0.1 and Debian's Chromium.
import { createServer } from "node:http";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

export const web = resolve(import.meta.dirname, "..");
export const dist = join(web, "dist");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".woff": "font/woff",
  ".woff2": "font/woff2",
};

// Serves each folder under its prefix; `headersFor(url)` adds headers to an answer.
export function serve(roots, headersFor = () => ({})) {
  return createServer(async (req, res) => {
    const url = new URL(req.url, "http://x");
    const path = decodeURIComponent(url.pathname);
    for (const [prefix, dir] of roots) {
      if (!path.startsWith(prefix)) continue;
      let rel = path.slice(prefix.length);
      if (rel === "" || rel.endsWith("/")) rel += "index.html";
      const file = resolve(dir, normalize(rel));
      if (!file.startsWith(dir)) break;
      try {
        const body = await readFile(file);
        res.writeHead(200, { "content-type": types[extname(rel)] ?? "application/octet-stream", ...headersFor(url) });
        res.end(body);
        return;
      } catch {
        break;
      }
    }
    res.writeHead(404).end();
  });
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}

// Builds a test-only page folder of web/e2e/ into `outDir`, served under /name/.
export async function buildTestPage(name, outDir) {
  const { build } = await import("vite");
  await build({
    configFile: false,
    root: join(web, "e2e", name),
    base: `/${name}/`,
    logLevel: "error",
    oxc: { jsx: { runtime: "automatic" } },
    build: { outDir, emptyOutDir: true, modulePreload: { polyfill: false }, assetsInlineLimit: 0 },
  });
  return outDir;
}

// Starts the server on a loopback port and answers its origin.
export async function listenLocal(server) {
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return `http://127.0.0.1:${server.address().port}`;
}

// Sets up the file's tests: the test pages `names` built into a temporary folder and
// served under /<name>/ (then the `more` roots), and Chromium; all of it ends after
// the tests. Answers an object holding `origin` and `browser` once set up.
export function pageSuite(prefix, names, more = []) {
  const suite = {};
  let built;
  let server;
  before(async () => {
    built = await mkdtemp(join(tmpdir(), prefix));
    const roots = [];
    for (const name of names) roots.push([`/${name}/`, await buildTestPage(name, join(built, name))]);
    server = serve([...roots, ...more]);
    suite.origin = await listenLocal(server);
    suite.browser = await launchBrowser();
  });
  after(async () => {
    await suite.browser?.close();
    await new Promise((ok) => (server ? server.close(ok) : ok()));
    if (built) await rm(built, { recursive: true, force: true });
  });
  return suite;
}

// The calendar pages' fixed clock: Wednesday 8 May 2024, 10:00 in Lisbon.
export const now = new Date("2024-05-08T10:00:00+01:00");
// A moment of May 2024 in Lisbon (summer time), in milliseconds.
export const at = (day, hours, minutes = 0) =>
  new Date(`2024-05-${String(day).padStart(2, "0")}T${String(hours).padStart(2, "0")}:${String(minutes).padStart(2, "0")}:00+01:00`).getTime();

export function localEvent(id, start, end, over = {}) {
  return { id: `local:${id}`, uid: `local:${id}`, sourceId: "local", title: id, start, end, allDay: false, busy: true, myStatus: "organizer", ...over };
}

// Opens `url` in a fresh Lisbon context at the fixed clock, with these store documents
// in local storage (seeded on the context's first load only), once the time grid is there.
export async function openCalendarPage(browser, url, { settings = {}, events = [], colorScheme = "light" } = {}) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT", colorScheme });
  await context.addInitScript(
    ([settingsDoc, eventsDoc]) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem("orvalis:settings.json", settingsDoc);
      localStorage.setItem("orvalis:local-events.json", eventsDoc);
    },
    [JSON.stringify(settings), JSON.stringify(events)],
  );
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.clock.setFixedTime(now);
  await page.goto(url);
  await page.waitForSelector(".tg-col");
  return { context, page, errors };
}
