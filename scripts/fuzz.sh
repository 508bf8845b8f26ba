#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 16 into build/fuzz and runs each for FUZZ_SECONDS
# (default 60) from its seed corpus in native/fuzz/corpus/<target>/. Fails on any crash,
# sanitizer report, leak or input that takes longer than 10 seconds; the input that did it is
# kept in build/fuzz/artifacts/.
#
#   FUZZ_SECONDS=20 scripts/fuzz.sh                 all targets, 20 s each
#   scripts/fuzz.sh fuzz_store_file                 one target
set -euo pipefail

cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
build="${FUZZ_BUILD_DIR:-build/fuzz}"
jobs="${FUZZ_JOBS:-$(nproc)}"

# libstdc++ 12 only offers <expected> when the compiler claims C++20 concepts in full, which
# clang 16 does not yet announce; it implements what <expected> needs.
cxx_flags="-Wno-macro-redefined -D__cpp_concepts=202002L"

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTOREL_FUZZ=ON -DVANTOREL_TESTS=OFF -DVANTOREL_AUTOMATION=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets

declare -A max_len=(
  [fuzz_archive_unpacker]=65536
  [fuzz_store_file]=16384
  [fuzz_asset_path]=4096
  [fuzz_tool_arguments]=4096
  [fuzz_picture_info]=65536
)
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] &&
  targets=(fuzz_archive_unpacker fuzz_store_file fuzz_asset_path fuzz_tool_arguments fuzz_picture_info)

mkdir -p "$build/artifacts"
# Every archive input is unpacked into a fresh folder: a memory-backed one is ten times faster.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
  TMPDIR="$(mktemp -d /dev/shm/vantorel-fuzz-XXXXXX)"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
status=0
for target in "${targets[@]}"; do
  [[ -n "${max_len[$target]:-}" ]] || { echo "unknown fuzz target: $target" >&2; exit 2; }
  # New inputs go to a work folder; the committed seeds are only read.
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "== $target: ${seconds}s"
  if ! "$build/fuzz/$target" "$work" "native/fuzz/corpus/$target" \
      -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
      -rss_limit_mb=2048 -detect_leaks=1 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" 2>"$build/$target.log"; then
    tail -n 60 "$build/$target.log" >&2
    echo "FAILED: $target (log: $build/$target.log)" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$build/$target.log" || true
  fi
done
exit "$status"
