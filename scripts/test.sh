#!/usr/bin/env bash
# Fresh machine to every test: installs what the tests need, builds, runs unit and end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
make test
# A short fuzzing run of every fuzz target; `make fuzz` alone runs them longer.
FUZZ_SECONDS="${FUZZ_SECONDS:-20}" make fuzz
