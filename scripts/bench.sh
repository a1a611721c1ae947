#!/usr/bin/env bash
# Benchmarks: host hot paths, page hot paths, and start-up and memory of the real
# program beside a bare WebKitGTK window in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORVALIS_TESTS=OFF -DORVALIS_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)"
for bench in build-bench/orvalis_*bench; do
  [ -x "$bench" ] && "$bench"
done
(cd web && npm run --silent bench)
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node bench/startup.mjs "$PWD/build-bench/orvalisapp" "$PWD/build-bench/bare_webview"
