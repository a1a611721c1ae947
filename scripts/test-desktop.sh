#!/usr/bin/env bash
# The real program under a virtual display and its own session bus, driven by WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/.."
export ORVALIS_BIN="$PWD/build/orvalisapp"
exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node --test --test-concurrency=1 tests/desktop/
