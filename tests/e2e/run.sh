#!/usr/bin/env bash
# End-to-end tests of the real program, driven through WebKitWebDriver under a virtual X server
# and a private session bus.
# Usage: tests/e2e/run.sh PATH/TO/Vantorel [test files...]   (a test build: VANTOREL_AUTOMATION=ON)
# E2E_JOBS=N runs N test files at once; E2E_KEEP=1 keeps every profile folder for inspection.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: $0 PATH/TO/Vantorel [test files...]" >&2
  exit 2
fi
program="$(realpath "$1")"
shift
if [ ! -x "$program" ]; then
  echo "e2e: no program at $program (run 'make test-build' first)" >&2
  exit 2
fi

missing=()
for tool in xvfb-run xauth dbus-run-session node "${WEBKIT_WEBDRIVER:-WebKitWebDriver}"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "e2e: missing ${missing[*]} (scripts/install-deps.sh test installs them)" >&2
  exit 2
fi

# Every start of the program ends the user's running file-manager host, so the test that plants
# a stale host runs alone, after the others.
alone=()
if [ $# -gt 0 ]; then
  files=("$@")
else
  files=()
  for file in "$here"/*.test.mjs; do
    case "$(basename "$file")" in
      setup.test.mjs) alone+=("$file") ;;
      *) files+=("$file") ;;
    esac
  done
fi

# Each test file starts its own program with several processes; more than a few at once only
# makes every one of them slower.
cores="$(nproc)"
jobs="${E2E_JOBS:-$((cores > 4 ? 3 : (cores > 1 ? cores - 1 : 1)))}"

E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/vantorel-e2e.XXXXXX")"
export E2E_TMP
export VANTOREL_PROGRAM="$program"
export NO_AT_BRIDGE=1
# Xvfb offers only Mesa's software GL, and WebKit's GPU painting threads crash in it now and
# then (SkiaGPUWorker in swrast_dri); pages are painted on the CPU, as without any GL at all.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1
# The program's own bus and display come from the wrappers below, never from the caller.
unset DBUS_SESSION_BUS_ADDRESS WEBKIT_INSPECTOR_SERVER

run_files() {
  xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
    dbus-run-session -- \
    node --test --test-concurrency="$1" --test-timeout=300000 "${@:2}"
}

status=0
run_files "$jobs" "${files[@]}" || status=$?
if [ ${#alone[@]} -gt 0 ]; then
  run_files 1 "${alone[@]}" || status=$?
fi

# Each start of the program leaves its file-manager host running, as on a desktop; the ones
# started from this build or from a test's copy of it end with the run.
program_dir="$(dirname "$program")"
for pid in $(pgrep -x VantorelSync || true); do
  exe="$(readlink "/proc/$pid/exe" 2>/dev/null || true)"
  case "$exe" in
    "$program_dir"/* | "$E2E_TMP"/*) kill "$pid" 2>/dev/null || true ;;
  esac
done

if [ "$status" -ne 0 ]; then
  # What the program printed tells most failures apart; show the end of every run's output.
  for log in "$E2E_TMP"/*/driver.log; do
    [ -f "$log" ] || continue
    echo "----- ${log#"$E2E_TMP"/} (last 40 lines)"
    grep -v '^dbus-daemon\[' "$log" | tail -n 40
  done
  echo "e2e: profiles kept in $E2E_TMP"
elif [ -z "${E2E_KEEP:-}" ]; then
  rm -rf "$E2E_TMP"
fi
exit "$status"
