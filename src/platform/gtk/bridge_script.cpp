/*
 * Holds the script placed in each page to install the orvalisHost object, the page side of the
 * bridge. Calls go out as message objects with a kind through the orvalis message handler and come
 * back as promises; events come in through __orvalisDeliver, which takes an event name and payload
 * and hands them to that event's subscribers. It also turns left presses on drag regions into
 * window drags and double clicks into maximise toggles.
 */
#include "platform/gtk/bridge_script.h"

namespace orvalis::platform::gtk {

// The script returns early when the message handler is absent or orvalisHost already exists, so a
// second injection installs nothing again. Listeners are kept per event under increasing ids, so
// each unsubscribe removes only its own entry even when one function subscribed twice; delivery
// copies the handlers first, so unsubscribing during delivery does not disturb the loop, and a
// throwing handler is logged without stopping the rest. A mousedown drags only when detail is 1,
// leaving double clicks to the dblclick handler.
const char* const bridge_script = R"JS((() => {
  "use strict";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvalis;
  if (!handler || window.orvalisHost) return;

  // Every answer is {ok, value} or {ok: false, error}: as an object when it carries a
  // text (a stored document arrives as the string itself), else as JSON text. A host
  // failure rejects with the failure text itself.
  const call = async (message) => {
    const raw = await handler.postMessage(message);
    const answer = typeof raw === "string" ? JSON.parse(raw) : raw;
    if (answer.ok) return answer.value;
    throw answer.error;
  };
  const windowOp = (op, args) => call({ kind: "window", op, args: args || [] });

  const listeners = new Map();
  let nextId = 1;
  const subscribe = (event, handlerFn) => {
    const id = nextId++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handlerFn);
    return () => {
      const group = listeners.get(event);
      if (group) group.delete(id);
    };
  };

  Object.defineProperty(window, "__orvalisDeliver", {
    value: (event, payload) => {
      const group = listeners.get(event);
      if (!group) return;
      for (const fn of Array.from(group.values())) {
        try { fn({ event, payload }); } catch (error) { console.error(error); }
      }
    },
  });

  const hostWindow = Object.freeze({
    label: window.__orvalisLabel || "",
    minimize: () => windowOp("minimize").then(() => undefined),
    toggleMaximize: () => windowOp("toggleMaximize").then(() => undefined),
    close: () => windowOp("close").then(() => undefined),
    hide: () => windowOp("hide").then(() => undefined),
    show: () => windowOp("show").then(() => undefined),
    setFocus: () => windowOp("setFocus").then(() => undefined),
    setSize: (width, height) => windowOp("setSize", [Number(width), Number(height)]).then(() => undefined),
    setAlwaysOnTop: (on) => windowOp("setAlwaysOnTop", [Boolean(on)]).then(() => undefined),
    isMaximized: () => windowOp("isMaximized").then(Boolean),
    onResized: (cb) => Promise.resolve(subscribe("__window-resized", () => cb())),
    startDragging: () => windowOp("startDragging").then(() => undefined),
  });

  const host = Object.freeze({
    invoke: (cmd, args) => call({ kind: "invoke", cmd: String(cmd), args: args === undefined ? {} : args }),
    listen: (event, handlerFn) => Promise.resolve(subscribe(String(event), handlerFn)),
    emitTo: (label, event, payload) =>
      call({ kind: "emit", label: String(label), event: String(event), payload: payload === undefined ? null : payload })
        .then(() => undefined),
    window: hostWindow,
  });
  Object.defineProperty(window, "orvalisHost", { value: host, enumerable: true });

  // Elements marked as drag regions move the window and a double click toggles
  // maximisation; controls inside a region keep their own clicks.
  const interactive = "button, a, input, select, textarea, label, [contenteditable], [role='button']";
  const inDragRegion = (event) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return false;
    const region = event.target.closest("[data-drag-region]");
    if (!region) return false;
    const control = event.target.closest(interactive);
    return !(control && region.contains(control));
  };
  document.addEventListener("mousedown", (event) => {
    if (event.detail === 1 && inDragRegion(event)) {
      event.preventDefault();
      hostWindow.startDragging().catch(() => undefined);
    }
  }, true);
  document.addEventListener("dblclick", (event) => {
    if (inDragRegion(event)) hostWindow.toggleMaximize().catch(() => undefined);
  }, true);
})();)JS";

}  // namespace orvalis::platform::gtk
