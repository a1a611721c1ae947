#!/usr/bin/env bash
# Starts the built program; without a display it runs inside a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/orvalisapp "$@"
fi
echo "run: no display found, starting orvalis inside Xvfb (a virtual display)"
exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- ./build/orvalisapp "$@"
