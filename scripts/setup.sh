#!/usr/bin/env bash
# Installs what building, running and testing need, and only what is missing,
# so a machine that has everything is through in a second.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  # build
  cmake g++ make pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev nlohmann-json3-dev
  libcurl4-openssl-dev libssl-dev libasio-dev
  googletest libgtest-dev libbenchmark-dev
  libnotify-dev libkeybinder-3.0-dev
  # fuzzing and the ThreadSanitizer build (libFuzzer and the TSan runtime ship with clang's runtime)
  clang libclang-rt-14-dev
  # run and test
  xvfb xauth dbus-x11 webkit2gtk-driver xdotool chromium openbox x11-utils
  python3-dbus python3-gi python3-dbusmock
)

missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages from the committed lockfile, again only when they changed.
if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  echo "setup: installing npm packages"
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
