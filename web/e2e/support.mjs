// What the page end-to-end tests share: a static server for the built pages on
// 127.0.0.1 and Debian's Chromium.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve } from "node:path";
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
