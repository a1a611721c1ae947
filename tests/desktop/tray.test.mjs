import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { Driver, mainWindowVisible, userDirs, waitFor } from "./support.mjs";

// A minimal system tray (the freedesktop system tray protocol): it owns the tray
// selection and docks the icon that asks into a 48 by 48 socket at the screen's top-left
// corner, where the centred main window never reaches on the test screen.
const trayHost = `
import ctypes, sys, threading
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XInitThreads()
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY_MASK = 1 << 17

display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
manager = x11.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
selection = x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", False)
opcode = x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_OPCODE", False)
x11.XSetSelectionOwner(display, selection, manager, 0)
announce = XEvent()
announce.xclient.type = CLIENT_MESSAGE
announce.xclient.window = root
announce.xclient.message_type = x11.XInternAtom(display, b"MANAGER", False)
announce.xclient.format = 32
announce.xclient.l[1] = selection
announce.xclient.l[2] = manager
x11.XSendEvent(display, root, False, STRUCTURE_NOTIFY_MASK, ctypes.byref(announce))
x11.XFlush(display)

window = Gtk.Window(type=Gtk.WindowType.POPUP)
window.move(0, 0)
window.set_default_size(48, 48)
socket = Gtk.Socket()
window.add(socket)
window.show_all()
socket.connect("plug-added", lambda *_: print("docked", flush=True))

def dock(icon):
    socket.add_id(icon)
    return False

def listen():
    event = XEvent()
    while True:
        x11.XNextEvent(display, ctypes.byref(event))
        message = event.xclient
        if event.type == CLIENT_MESSAGE and message.message_type == opcode and message.l[1] == 0:
            GLib.idle_add(dock, message.l[2])

threading.Thread(target=listen, daemon=True).start()
print("ready", flush=True)
Gtk.main()
`;

// The tray host, once it owns the selection; `docked` settles when an icon is in.
function startTrayHost(env) {
  const child = spawn("/usr/bin/python3", ["-c", trayHost], { env, stdio: ["ignore", "pipe", "inherit"] });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.docked = () => output.includes("docked");
  return new Promise((resolve, reject) => {
    child.stdout.once("data", () => resolve(child));
    child.once("exit", (code) => reject(new Error(`tray host exited with ${code}`)));
  });
}

function xdotool(...args) {
  const out = spawnSync("xdotool", args.map(String), { encoding: "utf8" });
  assert.equal(out.status, 0, `xdotool ${args.join(" ")}: ${out.stderr}`);
}

test("the notification-area icon: its menu on the right button, the window on the left button's release", async () => {
  const { env } = userDirs();
  const tray = await startTrayHost(env);
  const driver = await Driver.start(env);
  const session = await driver.session({ args: ["--minimized"] });
  try {
    await session.waitForHost();
    await waitFor(tray.docked, { what: "the icon to dock" });
    await session.execute("window.__events = []; window.orvalisHost.listen('tray-action', (e) => window.__events.push(e.payload));");

    // Open, then past the disabled join item and the separator to mute.
    xdotool("mousemove", 24, 24, "click", 3);
    await sleep(500);
    xdotool("key", "Down", "Down", "Return");
    const events = await waitFor(async () => {
      const seen = await session.execute("return window.__events;");
      return seen.length ? seen : null;
    }, { what: "tray-action" });
    assert.deepEqual(events, ["mute"]);
    assert.equal(mainWindowVisible(), false, "the mute item reaches the hidden window's page");

    xdotool("mousemove", 24, 24, "mousedown", 1);
    await sleep(700);
    assert.equal(mainWindowVisible(), false, "a press alone does nothing");
    xdotool("mouseup", 1);
    await waitFor(mainWindowVisible, { what: "the main window after the release" });
  } finally {
    await session.close();
    await driver.stop();
    tray.kill("SIGTERM");
  }
});
