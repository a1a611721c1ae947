import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { clickElement, Driver, userDirs, waitFor } from "./support.mjs";

// Pixels of a PNG as RGBA rows, through GdkPixbuf (the toolkit's own decoder).
function pixels(png, raw) {
  const script = `
import sys, gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
pb = GdkPixbuf.Pixbuf.new_from_file(sys.argv[1])
if not pb.get_has_alpha(): pb = pb.add_alpha(False, 0, 0, 0)
open(sys.argv[2], "wb").write(pb.get_pixels())
print(pb.get_width(), pb.get_height(), pb.get_rowstride())`;
  const out = spawnSync("/usr/bin/python3", ["-c", script, png, raw], { encoding: "utf8" });
  assert.equal(out.status, 0, out.stderr);
  const [width, height, stride] = out.stdout.trim().split(" ").map(Number);
  return { width, height, stride, data: readFileSync(raw) };
}

// The share of pixels whose colour differs by more than a rounding step in any channel.
function differingShare(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  let differing = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = y * a.stride + x * 4;
      const j = y * b.stride + x * 4;
      for (let c = 0; c < 3; c++) {
        if (Math.abs(a.data[i + c] - b.data[j + c]) > 24) {
          differing++;
          break;
        }
      }
    }
  }
  return differing / (a.width * a.height);
}

// The driver's screenshot waits for the view's next update, which a still page without
// GL compositing only sends after 30 s: one pixel in a corner blinks meanwhile.
async function screenshot(session, file) {
  await session.execute(`
    const dot = document.createElement("div");
    dot.id = "__blink";
    dot.style.cssText = "position:fixed;right:0;bottom:0;width:1px;height:1px;z-index:99999;pointer-events:none";
    document.body.append(dot);
    let on = false;
    window.__blink = setInterval(() => { dot.style.background = (on = !on) ? "#000" : "#fff"; }, 50);
    return true;`);
  const base64 = await session.driver.request("GET", `/session/${session.id}/screenshot`);
  await session.execute("clearInterval(window.__blink); document.getElementById('__blink').remove(); return true;");
  writeFileSync(file, Buffer.from(base64, "base64"));
}

// The calendar and the new-event editor, drawn with one GL policy.
async function pictures(policy, root) {
  const { env } = userDirs();
  env.ORVALIS_GL_POLICY = policy;
  const driver = await Driver.start(env);
  const session = await driver.session();
  const shots = { calendar: join(root, `${policy}-calendar.png`), editor: join(root, `${policy}-editor.png`) };
  try {
    await session.waitForHost();
    await waitFor(() => session.execute("return document.querySelector('.tg-col') !== null"), { what: "the time grid" });
    // Fonts, the now line and the first frame settle.
    await session.execute("return document.fonts.ready.then(() => true)");
    await sleep(1500);
    await screenshot(session, shots.calendar);
    await clickElement(session, ".cal-new");
    await waitFor(() => session.execute("return document.activeElement?.getAttribute('name') === 'title'"), {
      what: "the editor with its title focused",
    });
    // The caret blinks: take it out of the picture.
    await session.execute("document.activeElement.style.caretColor = 'transparent'; return true;");
    await sleep(800);
    await screenshot(session, shots.editor);
  } finally {
    await session.close();
    await driver.stop();
  }
  return shots;
}

test("the calendar and an open dialog look the same without GL compositing as with it", async () => {
  const { root } = userDirs();
  const never = await pictures("never", root);
  const composited = await pictures("default", root);
  for (const view of ["calendar", "editor"]) {
    const a = pixels(never[view], join(root, `never-${view}.rgba`));
    const b = pixels(composited[view], join(root, `default-${view}.rgba`));
    assert.ok(a.width >= 1000 && a.height >= 600, `${view}: ${a.width}x${a.height}`);
    // The clocks and the now line may move on by a minute between the two runs.
    const share = differingShare(a, b);
    assert.ok(share < 0.003, `${view}: ${(share * 100).toFixed(3)}% of the pixels differ`);
  }
});
