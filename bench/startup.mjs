// Start-up time (exec until the window is shown: app_ready for orvalis, the first
// script for the bare window) and idle memory (PSS of the program and every WebKit
// process under it), each as a ratio to a bare WebKitGTK window measured in the same run.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

const [orvalisBin, bareBin] = process.argv.slice(2);
const RUNS = Number(process.env.BENCH_RUNS || 5);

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

function pssKiB(pid) {
  let total = 0;
  for (const p of descendants(pid)) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, "utf8"));
      if (m) total += Number(m[1]);
    } catch {}
  }
  return total;
}

async function measure(bin, title) {
  const home = mkdtempSync(join(tmpdir(), "orvalis-bench-"));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "d"), XDG_CONFIG_HOME: join(home, "c"),
    XDG_STATE_HOME: join(home, "s"), XDG_CACHE_HOME: join(home, "k"), XDG_RUNTIME_DIR: home };
  const started = performance.now();
  const child = spawn(bin, [], { env, stdio: "ignore" });
  while (!visible(title)) {
    if (performance.now() - started > 30000) throw new Error(`${title} never showed its window`);
    await sleep(5);
  }
  const startup = performance.now() - started;
  await sleep(3000);
  const pss = pssKiB(child.pid);
  child.kill("SIGTERM");
  await new Promise((resolve) => child.once("exit", resolve));
  await sleep(300);
  return { startup, pss };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = { orvalis: [], bare: [] };
for (let i = 0; i < RUNS; i++) {
  results.bare.push(await measure(bareBin, "bare-webview"));
  results.orvalis.push(await measure(orvalisBin, "orvalis"));
}
const row = (name, list) => ({
  name,
  startup: median(list.map((r) => r.startup)),
  pss: median(list.map((r) => r.pss)),
});
const o = row("orvalis", results.orvalis);
const b = row("bare WebKitGTK", results.bare);
console.log(`start-up (exec -> shown), median of ${RUNS}: orvalis ${o.startup.toFixed(0)} ms, bare ${b.startup.toFixed(0)} ms, ratio ${(o.startup / b.startup).toFixed(2)} (target <= 1.25)`);
console.log(`idle PSS with WebKit processes: orvalis ${(o.pss / 1024).toFixed(0)} MiB, bare ${(b.pss / 1024).toFixed(0)} MiB, ratio ${(o.pss / b.pss).toFixed(2)} (target <= 1.25)`);
