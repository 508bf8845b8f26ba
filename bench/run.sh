#!/usr/bin/env bash
# Runs every benchmark against a test build and prints its figures; nothing here passes or
# fails on speed. Each benchmark ends with one line "RESULT name=value ...".
# Usage: bench/run.sh BUILD_DIR   (e.g. build/test, made by 'make test-build')
# BENCH_PHOTOS sets the photos of the road benchmark (100 by default) for a quicker run;
# BENCH_CLIPS the clips of the video benchmark (8 by default).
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

missing=()
for tool in xvfb-run xauth dbus-run-session node /usr/bin/xdotool "${WEBKIT_WEBDRIVER:-WebKitWebDriver}"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: missing ${missing[*]} (scripts/install-deps.sh test installs them)" >&2
  exit 2
fi

# The minimal WebKitGTK program that start-up, the bridge and memory are compared with.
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
# Xvfb offers only Mesa's software GL, and WebKit's GPU painting threads crash in it now and
# then (SkiaGPUWorker in swrast_dri); pages are painted on the CPU, as without any GL at all.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1
unset DBUS_SESSION_BUS_ADDRESS WEBKIT_INSPECTOR_SERVER

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)," \
  "WebKitGTK $(pkg-config --modversion webkit2gtk-4.1), pages painted on the CPU"

# The benchmarks write to a file that is followed until they are done, never into a pipe: a
# process started detached by a program under test (the file-manager host) may hold its output
# open after the program has ended, and a reader waiting for the end of a pipe would wait forever.
log="$E2E_TMP/bench.log"
: >"$log"
# One X server and one session bus for all of them; the programs run one at a time. A benchmark
# that fails or overruns its time is reported and the others still run.
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- bash -c '
  here="$1"
  program="$2"
  minimal="$3"
  failed=()
  bench() {
    local name="$1"
    shift
    echo "== $name"
    if ! timeout --kill-after=30 1800 node "$here/$1" "${@:2}" </dev/null; then
      echo "bench: $name did not run to its end"
      failed+=("$name")
    fi
  }
  bench "start-up" startup.mjs "$program" "$minimal" 10
  bench "bridge round trip" bridge.mjs "$program" "$minimal" 1000
  bench "tool runs beside a blocking command" tool_queue.mjs "$program" 200
  bench "memory" memory.mjs "$program" "$minimal" 3
  bench "engine: JPEG to WebP" engine_webp.mjs "$program" 100
  bench "engine: H.264 video" engine_video.mjs "$program"
  bench "photos through the road" photo_road.mjs "$program"
  bench "Compress PDF" pdf_compress.mjs "$program" 50
  bench "videos through the tool window" video_convert.mjs "$program"
  if [ ${#failed[@]} -gt 0 ]; then
    echo "bench: ${#failed[@]} of 9 benchmarks did not run to their end"
    exit 1
  fi
' bench "$here" "$program" "$minimal" >"$log" 2>&1 &
runner=$!
tail -n +1 -f --pid="$runner" "$log" | grep --line-buffered -v -e '^dbus-daemon\[' -e '^SpiRegistry daemon' || true
wait "$runner"
