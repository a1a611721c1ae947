// A host object written to the bridge contract, installed in a browser context
// before any page script runs. In the page, `window.fakeHost` holds the calls,
// the store documents and `handlers`, which a test may replace per command
// (a handler answers a value or a promise, or throws a failure text).

function install({ documents, hasKey }) {
  const calls = [];
  const docs = { ...documents };
  let key = hasKey ? "stored" : null;
  const handlers = {
    store_read: ({ name }) => docs[name] ?? null,
    store_write: ({ name, content }) => void (docs[name] = content),
    vessora_has_key: () => key !== null,
    vessora_set_key: (args) => {
      key = args.key === null || args.key.trim() === "" ? null : args.key.trim();
      return null;
    },
  };
  window.fakeHost = { calls, docs, handlers, commands: (cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args) };
  const resolved = () => Promise.resolve();
  window.orvalisHost = {
    invoke(cmd, args = {}) {
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args)) });
      const handler = window.fakeHost.handlers[cmd];
      try {
        return Promise.resolve(handler ? handler(args) : null);
      } catch (failure) {
        return Promise.reject(failure);
      }
    },
    listen: () => Promise.resolve(() => undefined),
    emitTo: resolved,
    window: {
      label: "main",
      minimize: resolved,
      toggleMaximize: resolved,
      close: resolved,
      hide: resolved,
      show: resolved,
      setFocus: resolved,
      setSize: resolved,
      setAlwaysOnTop: resolved,
      isMaximized: () => Promise.resolve(false),
      onResized: () => Promise.resolve(() => undefined),
      startDragging: resolved,
    },
  };
}

/** Installs the fake host in every page of `context`, with these store documents (name → text). */
export function installFakeHost(context, { documents = {}, hasKey = false } = {}) {
  return context.addInitScript(install, { documents, hasKey });
}
