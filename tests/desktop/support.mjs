// Drives the real program: WebKitWebDriver launches it with --automation, and the
// tests talk to its pages through the W3C WebDriver protocol.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync, chmodSync, readFileSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

export const BIN = process.env.ORVALIS_BIN;
if (!BIN) throw new Error("ORVALIS_BIN must name the built program");

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

// Fresh data, config, state and cache folders for one run of the program.
export function userDirs() {
  const root = mkdtempSync(join(tmpdir(), "orvalis-e2e-"));
  const env = {
    HOME: root,
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_STATE_HOME: join(root, "state"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "run"),
  };
  spawnSync("mkdir", ["-p", ...Object.values(env)]);
  spawnSync("chmod", ["700", env.XDG_RUNTIME_DIR]);
  return { root, env: { ...process.env, ...env } };
}

export async function waitFor(check, { timeout = 10000, interval = 50, what = "condition" } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

// True when a viewable top-level window titled "orvalis" exists on the display.
export function mainWindowVisible() {
  const out = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^orvalis$"], { encoding: "utf8" });
  return out.status === 0 && out.stdout.trim() !== "";
}

// Programs started with this HOME: other runs on the machine have folders of their own.
function programsOf(home) {
  const out = spawnSync("pgrep", ["-x", "orvalisapp"], { encoding: "utf8" });
  return out.stdout.split("\n").filter(Boolean).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(`HOME=${home}`);
    } catch {
      return false;
    }
  });
}

export function processCount(home) {
  return programsOf(home).length;
}

// A wrapper the driver launches in place of the program: it records the program's
// exit code and the moment it ended, which the driver never reports.
export function exitRecorder(root) {
  const wrapper = join(root, "orvalisapp-recorded");
  const record = join(root, "exit.json");
  writeFileSync(
    wrapper,
    `#!/bin/sh\n"${BIN}" "$@"\ncode=$?\necho "{\\"code\\": $code, \\"at\\": $(date +%s%3N)}" > "${record}"\nexit $code\n`,
  );
  chmodSync(wrapper, 0o755);
  return {
    wrapper,
    read: () => (existsSync(record) ? JSON.parse(readFileSync(record, "utf8")) : null),
  };
}

export class Driver {
  static async start(env) {
    const port = await freePort();
    const child = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "ignore", "pipe"] });
    let log = "";
    child.stderr.on("data", (chunk) => (log += chunk));
    const driver = new Driver(port, child, () => log, env.HOME);
    await waitFor(async () => {
      try {
        const res = await fetch(`http://127.0.0.1:${port}/status`);
        return res.ok;
      } catch {
        return false;
      }
    }, { what: "WebKitWebDriver" });
    return driver;
  }

  constructor(port, child, log, home) {
    this.base = `http://127.0.0.1:${port}`;
    this.child = child;
    this.log = log;
    this.home = home;
  }

  async request(method, path, body) {
    const res = await fetch(this.base + path, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  async session({ args = [], binary = BIN } = {}) {
    const value = await this.request("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } } },
    });
    return new Session(this, value.sessionId);
  }

  async stop() {
    this.child.kill("SIGTERM");
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) resolve();
      else this.child.once("exit", resolve);
    });
    // A program the driver launched through a wrapper outlives it: end it too, and
    // let go of the pipe it inherited, or this test process never ends.
    for (const pid of programsOf(this.home)) spawnSync("kill", ["-TERM", pid]);
    await waitFor(() => programsOf(this.home).length === 0, { what: "the program to end" });
    this.child.stderr.destroy();
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  execute(script, args = []) {
    return this.driver.request("POST", `/session/${this.id}/execute/sync`, { script, args });
  }

  executeAsync(script, args = []) {
    return this.driver.request("POST", `/session/${this.id}/execute/async`, { script, args });
  }

  setScriptTimeout(ms) {
    return this.driver.request("POST", `/session/${this.id}/timeouts`, { script: ms });
  }

  url() {
    return this.driver.request("GET", `/session/${this.id}/url`);
  }

  // Calls a host command from the page and answers {ok, value} or {ok: false, error}.
  invoke(cmd, args) {
    return this.executeAsync(
      `const [cmd, args, done] = arguments;
       window.orvalisHost.invoke(cmd, args).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (error) => done({ ok: false, error: String(error) }));`,
      [cmd, args ?? {}],
    );
  }

  // The main page counts as there once its start-up has loaded the stores: from then on
  // the settings it applies at start (close to tray, shortcuts) cannot override a test's.
  async waitForHost() {
    await waitFor(
      () =>
        this.execute(
          "return typeof window.orvalisHost === 'object' && document.readyState === 'complete' && (location.pathname.endsWith('reminder.html') || document.querySelector('.app') !== null);",
        ),
      { timeout: 30000, what: "the page and its host bridge" },
    );
  }

  async close() {
    try {
      await this.driver.request("DELETE", `/session/${this.id}`);
    } catch {
      // The program may have ended already.
    }
  }
}

// Starts the program with `args` in the folders of `env`, waits for its page and host
// bridge, runs `body` with the session and ends the session and the driver afterwards.
export async function withSession(env, args, body) {
  const driver = await Driver.start(env);
  const session = await driver.session({ args });
  try {
    await session.waitForHost();
    await body(session);
  } finally {
    await session.close();
    await driver.stop();
  }
}

/** The freedesktop notification service's bus name. */
export const notificationBus = "org.freedesktop.Notifications";

function busNameOwned(env) {
  const out = spawnSync(
    "gdbus",
    ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
      "--method", "org.freedesktop.DBus.NameHasOwner", notificationBus],
    { encoding: "utf8", env },
  );
  return out.status === 0 && out.stdout.includes("true");
}

/** python3-dbusmock as the notification server, logging every call it receives. */
export async function startNotificationServer(root, env) {
  const log = join(root, "notifications.log");
  const server = spawn(
    "/usr/bin/python3",
    ["-m", "dbusmock", "--template", "notification_daemon", "-l", log, "-p",
      JSON.stringify({ capabilities: "body actions action-icons sound persistence" })],
    { env, stdio: "ignore" },
  );
  await waitFor(() => busNameOwned(env), { what: "the notification server" });
  const text = () => (existsSync(log) ? readFileSync(log, "utf8") : "");
  return { server, text, notifies: () => text().split("\n").filter((l) => l.includes(" Notify ")) };
}

/** The WebDriver id of the first element matching a CSS selector in the session's page. */
export async function findElement(session, selector) {
  const found = await session.driver.request("POST", `/session/${session.id}/element`, { using: "css selector", value: selector });
  return Object.values(found)[0];
}

/** A real click on the first element matching a CSS selector. */
export async function clickElement(session, selector) {
  const element = await findElement(session, selector);
  await session.driver.request("POST", `/session/${session.id}/element/${element}/click`, {});
}
