#!/usr/bin/env bash
# Builds the multiplayer event fuzz target with clang and runs it for a minute (override with
# MPEVENT_FUZZ_SECONDS) from its seed corpus (fuzz/corpus/mpevent_fuzz). It reads its input as a
# message received from the host or from a client, plain or compressed, through the receive loop.
# Findings are written to build-fuzz/findings/; the script fails when the target found one.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${MPEVENT_FUZZ_SECONDS:-60}"

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZUN_SANITIZE=ON >/dev/null
cmake --build "$build" --target mpevent_fuzz

work="$build/work/mpevent"
findings="$build/findings"
rm -rf "$work"
mkdir -p "$work" "$findings"
cp "$root/fuzz/corpus/mpevent_fuzz/"* "$work/"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
status=0
"$build/fuzz/mpevent_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -artifact_prefix="$findings/mpevent-" -print_final_stats=1 "$work" \
  >"$build/mpevent_fuzz.log" 2>&1 || status=1

if [ "$status" -ne 0 ] || ls "$findings"/mpevent-* >/dev/null 2>&1; then
  echo "fuzzing found a problem: see $findings and $build/mpevent_fuzz.log" >&2
  exit 1
fi
echo "no findings: multiplayer receive loop ${seconds}s"
