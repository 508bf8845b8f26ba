#!/usr/bin/env bash
# Runs every benchmark against a test build and prints its figures; nothing here passes or
# fails on speed. Each benchmark ends with one line "RESULT name=value ...".
# Usage: bench/run.sh BUILD_DIR   (e.g. build/test, made by 'make test-build')
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build="$(realpath "$1")"
program="$build/bin/Vantorel"
if [ ! -x "$program" ]; then
  echo "bench: no program at $program (run 'make test-build' first)" >&2
  exit 2
fi

# The minimal WebKitGTK program that start-up and memory are compared with.
minimal="$build/bench/minimal_webview"
if [ ! -x "$minimal" ] || [ "$here/minimal_webview.cpp" -nt "$minimal" ]; then
  mkdir -p "$build/bench"
  # shellcheck disable=SC2046 # pkg-config prints several words on purpose
  g++ -std=c++23 -O2 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion \
    -I"$root/native/framework/include" "$here/minimal_webview.cpp" -o "$minimal" \
    $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
fi

E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-bench.XXXXXX")"
export E2E_TMP
trap 'rm -rf "$E2E_TMP"' EXIT
export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS WEBKIT_INSPECTOR_SERVER

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)," \
  "WebKitGTK $(pkg-config --modversion webkit2gtk-4.1)"
# One X server and one session bus for all of them; the programs run one at a time.
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- bash -c '
  set -e
  echo "== start-up"
  node "$0/startup.mjs" "$1" "$2" 10
  echo "== bridge round trip"
  node "$0/bridge.mjs" "$1" 1000
  echo "== memory"
  node "$0/memory.mjs" "$1" "$2" 3
  echo "== engine: JPEG to WebP"
  node "$0/engine_webp.mjs" "$1" 100
  echo "== engine: H.264 video"
  node "$0/engine_video.mjs" "$1"
' "$here" "$program" "$minimal" 2>&1 | grep -v -e '^dbus-daemon\[' -e '^SpiRegistry daemon'
