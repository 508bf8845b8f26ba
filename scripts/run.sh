#!/usr/bin/env bash
# Fresh machine to running program: installs what it needs, builds, starts Vantorel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
make build
exec ./build/bin/Vantorel
