#!/usr/bin/env bash
# Screenshots of every page: tests/e2e/screens/run.sh PATH/TO/Vantorel OUT_DIR [NAME_FILTER]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export VANTOREL_PROGRAM="$(realpath "$1")"
export NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS WEBKIT_INSPECTOR_SERVER
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  dbus-run-session -- node "$here/capture.mjs" "${@:2}"
