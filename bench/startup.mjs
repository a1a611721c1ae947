// Start-up and memory of the real program beside a bare WebKitGTK window, for an
// empty profile and for a profile with 20,000 cached events; then the page's
// week switch in headless Chromium, and the compressed sizes of the scripts.
//
// Start-up is exec until the window is shown: the page calls app_ready after its
// first frame, which is drawn with the stored events, so for the large profile it
// is also exec -> first frame with events. The bare window shows after its first
// script. Memory is read once settled: the median of one sample a second from 10
// to 16 s after the window showed, the program and every WebKit process under it.
// Beside the total PSS stands its anonymous + shared-memory part, which does not
// move with what other processes on the machine map of the same files.
// Variants take turns in each round; read the ratios, not the times.
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { brotliCompressSync, constants as zlib } from "node:zlib";

const [orvalisBin, bareBin] = process.argv.slice(2);
const RUNS = Number(process.env.BENCH_RUNS || 5);
const web = resolve(import.meta.dirname, "..", "web");
const dist = join(web, "dist");
const targets = { startup: 1.1, pss: 1.15, bigFirstFrame: 1.2, bigExtraMiB: 60, brotliBudget: 174_978 };
const DAY = 86_400_000;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// ---------------------------------------------------------------- the cache

/** 20,000 events of one feed around today, about 500 a week; fixed seed. */
function bigCache(now) {
  let seed = 7;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
  const events = [];
  for (let i = 0; i < 20_000; i++) {
    const start = now + Math.floor((random() - 0.5) * 280) * DAY + Math.floor(random() * 96) * 900_000;
    const length = i % 97 === 0 ? DAY : (1 + Math.floor(random() * 8)) * 900_000;
    events.push({
      id: `ics-big:${i}`,
      uid: `u${i}@bench`,
      sourceId: "ics-big",
      title: `Evento ${i} com um título de tamanho habitual`,
      start,
      end: start + length,
      allDay: false,
      location: i % 3 === 0 ? "Sala 2" : undefined,
      busy: true,
    });
  }
  return { "ics-big": events };
}
// A feed that is never fetched: "demo:" sources are not synchronised.
const feed = { id: "ics-big", kind: "ics", name: "Feed", color: "#0F8B8D", enabled: true, url: "demo:big", countsAsBusy: true };
const bigDocs = { "settings.json": JSON.stringify({ sources: [feed], view: "week" }), "events-cache.json": JSON.stringify(bigCache(Date.now())) };

// ---------------------------------------------------------------- the desktop program

function visible(title) {
  const out = spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { encoding: "utf8" });
  return out.status === 0 && out.stdout.trim() !== "";
}

function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(Number(entry), ppid);
    } catch {}
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) for (const [child, parent] of parents) if (parent === all[i]) all.push(child);
  return all;
}

/** PSS of the process tree in KiB: the total and its anonymous + shared-memory part. */
function pssKiB(pid) {
  let total = 0;
  let anon = 0;
  for (const p of descendants(pid)) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
      total += field("Pss");
      anon += field("Pss_Anon") + field("Pss_Shmem");
    } catch {}
  }
  return { total, anon };
}

async function measure(bin, title, documents = null) {
  const home = mkdtempSync(join(tmpdir(), "orvalis-bench-"));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "d"), XDG_CONFIG_HOME: join(home, "c"),
    XDG_STATE_HOME: join(home, "s"), XDG_CACHE_HOME: join(home, "k"), XDG_RUNTIME_DIR: home };
  if (documents) {
    const folder = join(home, "d", "pt.orvalis.desktop");
    mkdirSync(folder, { recursive: true });
    for (const [name, text] of Object.entries(documents)) writeFileSync(join(folder, name), text);
  }
  const started = performance.now();
  const child = spawn(bin, [], { env, stdio: "ignore" });
  while (!visible(title)) {
    if (performance.now() - started > 60_000) throw new Error(`${title} never showed its window`);
    await sleep(5);
  }
  const shown = performance.now();
  const startup = shown - started;
  const samples = [];
  for (let second = 10; second <= 16; second++) {
    await sleep(Math.max(0, shown + second * 1000 - performance.now()));
    samples.push(pssKiB(child.pid));
  }
  child.kill("SIGTERM");
  await new Promise((done) => child.once("exit", done));
  rmSync(home, { recursive: true, force: true });
  await sleep(300);
  return { startup, pss: median(samples.map((s) => s.total)), anon: median(samples.map((s) => s.anon)) };
}

const variants = [
  { name: "bare WebKitGTK", run: () => measure(bareBin, "bare-webview") },
  { name: "orvalis, empty profile", run: () => measure(orvalisBin, "orvalis") },
  { name: "orvalis, 20,000 cached events", run: () => measure(orvalisBin, "orvalis", bigDocs) },
];
const results = variants.map(() => []);
for (let i = 0; i < RUNS; i++) for (const [v, variant] of variants.entries()) results[v].push(await variant.run());
const rows = results.map((list) => ({
  startup: median(list.map((r) => r.startup)),
  pss: median(list.map((r) => r.pss)) / 1024,
  anon: median(list.map((r) => r.anon)) / 1024,
}));
const [bare, empty, big] = rows;
const ratio = (a, b) => (a / b).toFixed(2);
console.log(`desktop, median of ${RUNS} (variants taking turns; a loaded machine moves the times, read the ratios):`);
// Both sides take the same GL policy: found from the renderer, or ORVALIS_GL_POLICY.
console.log(`  GL policy, both sides: ${process.env.ORVALIS_GL_POLICY ?? "from the GL renderer (software: never)"}`);
for (const [v, variant] of variants.entries()) {
  const r = rows[v];
  console.log(`  ${variant.name.padEnd(30)} exec -> shown ${r.startup.toFixed(0).padStart(6)} ms   idle PSS ${r.pss.toFixed(0).padStart(4)} MiB (anonymous + shared ${r.anon.toFixed(0)} MiB)`);
}
console.log(`  start-up, empty / bare: ${ratio(empty.startup, bare.startup)} (target <= ${targets.startup})`);
console.log(`  idle PSS, empty / bare: ${ratio(empty.pss, bare.pss)}, anonymous + shared ${ratio(empty.anon, bare.anon)} (target <= ${targets.pss})`);
console.log(`  first frame with 20,000 events / empty start: ${ratio(big.startup, empty.startup)} (target <= ${targets.bigFirstFrame})`);
console.log(`  memory with 20,000 events - empty: ${(big.pss - empty.pss).toFixed(0)} MiB, anonymous + shared ${(big.anon - empty.anon).toFixed(0)} MiB (target <= ${targets.bigExtraMiB})`);

// ---------------------------------------------------------------- the week switch, page in Chromium

const require = createRequire(join(web, "package.json"));
const { chromium } = require("playwright-core");
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2" };
const server = createServer((req, res) => {
  const path = new URL(req.url, "http://x").pathname;
  const file = resolve(dist, `.${path === "/" ? "/index.html" : path}`);
  try {
    res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" }).end(readFileSync(file));
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu"] });

/** Script time and click-to-next-frame time of one week switch, forward then back, in ms. */
async function weekSwitch(documents) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, locale: "pt-PT" });
  await context.addInitScript((docs) => {
    for (const [name, text] of Object.entries(docs)) localStorage.setItem(`orvalis:${name}`, text);
  }, documents);
  const page = await context.newPage();
  await page.goto(origin);
  await page.waitForSelector(".tg-col");
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const scriptSeconds = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "ScriptDuration").value;
  const out = [];
  for (const label of ["Seguinte", "Anterior"]) {
    await sleep(300);
    const before = await scriptSeconds();
    const frame = await page.evaluate(async (name) => {
      const button = document.querySelector(`main button[aria-label="${name}"]`);
      const t0 = performance.now();
      button.click();
      await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      return performance.now() - t0;
    }, label);
    out.push({ frame, script: ((await scriptSeconds()) - before) * 1000 });
  }
  await context.close();
  return out;
}

const switches = { empty: [], big: [] };
for (let i = 0; i < RUNS; i++) {
  switches.empty.push(await weekSwitch({}));
  switches.big.push(await weekSwitch(bigDocs));
}
await browser.close();
server.close();
console.log(`week switch in headless Chromium, median of ${RUNS} (script / click to next frame; target: script <= 16 ms):`);
for (const [name, runs] of Object.entries(switches)) {
  const cell = (i) => `${median(runs.map((r) => r[i].script)).toFixed(0)} / ${median(runs.map((r) => r[i].frame)).toFixed(0)} ms`;
  console.log(`  ${(name === "big" ? "20,000 cached events" : "empty profile").padEnd(22)} next week ${cell(0)}, back ${cell(1)}`);
}

// ---------------------------------------------------------------- the scripts, compressed

const assets = readdirSync(join(dist, "assets")).filter((name) => name.endsWith(".js"));
const brotli = (name) => brotliCompressSync(readFileSync(join(dist, "assets", name)), { params: { [zlib.BROTLI_PARAM_QUALITY]: 11 } }).length;
const sizes = Object.fromEntries(assets.map((name) => [name, brotli(name)]));
console.log("scripts, brotli bytes:");
for (const [name, size] of Object.entries(sizes).sort((a, b) => b[1] - a[1])) console.log(`  ${name.padEnd(36)} ${size}`);
// What the start page loads: its module script and the chunks it preloads, whatever they are named.
const startNames = [...readFileSync(join(dist, "index.html"), "utf8").matchAll(/(?:src|href)="\/assets\/([^"]+\.js)"/g)].map((m) => m[1]);
const startScripts = startNames.reduce((n, name) => n + (sizes[name] ?? 0), 0);
console.log(`  main + shared: ${startScripts} (budget <= ${targets.brotliBudget})`);
