#!/usr/bin/env bash
# Builds every fuzz target (fuzz/targets.cmake) with clang and runs each for the given number of
# seconds (default 600), starting from its seed corpus (fuzz/corpus/<target>/) and the
# reproducers of crashes found before (fuzz/crashes/<target>/).
#   bash scripts/fuzz-all.sh [SECONDS] [TARGET...]
# Each run has a time-out per input (FUZZ_TIMEOUT, default 10 s), takes inputs up to 1 MB and
# refuses any one allocation above 512 MB (FUZZ_MALLOC_LIMIT_MB), so slow (quadratic) readers and
# readers that allocate for a count the input cannot hold show up as findings too. Findings go to
# build-fuzz-all/findings/; the script fails when a target found one. The last lines list each
# target's executions, new inputs and peak memory.
# FUZZ_PARALLEL (default 1) runs that many targets at once, one process each.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz-all}"
seconds="${1:-600}"
shift || true
timeout="${FUZZ_TIMEOUT:-10}"
malloc_limit="${FUZZ_MALLOC_LIMIT_MB:-512}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "the fuzz targets need clang (with libFuzzer): apt-get install clang" >&2
  exit 2
fi

# The libraries build in batches of sixteen sources, as the sanitizer test build does: the game's
# clang build is the longest part of a run.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZUN_FUZZ=ON -DZUN_SANITIZE=ON \
  -DZUN_WERROR=OFF -DZUN_TESTS=OFF -DZUN_BENCH=OFF -DZUN_UNITY=ON -DZUN_UNITY_BATCH_SIZE=16 >/dev/null

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^zun_fuzz_target(\([a-z_]*\) .*/\1/p' "$root/fuzz/targets.cmake")
fi
built=()
for target in "${targets[@]}"; do
  # A target whose libraries are not part of the build does not exist there.
  if cmake --build "$build" --target "$target" -j "${FUZZ_JOBS:-4}" >"$build/build-$target.log" 2>&1; then
    built+=("$target")
  else
    echo "$target: could not be built, see $build/build-$target.log" >&2
    exit 1
  fi
done

findings="$build/findings"
rm -rf "$build/work" "$findings"
mkdir -p "$findings"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
parallel="${FUZZ_PARALLEL:-1}"
# One target's run: its seeds and reproducers copied into a work folder, libFuzzer for the given
# time; its exit status is kept in the work folder for the summary.
fuzz_one() {
  local target="$1" work="$build/work/$1" log="$build/$1.log" seeds
  mkdir -p "$work"
  for seeds in "$root/fuzz/corpus/$target" "$root/fuzz/crashes/$target"; do
    if [ -d "$seeds" ]; then cp "$seeds"/* "$work/" 2>/dev/null || true; fi
  done
  # The targets that read files write their input below TMPDIR: a folder of its own keeps the
  # file system's folder listings short.
  mkdir -p "$build/tmp/$target"
  local code=0
  TMPDIR="$build/tmp/$target" "$build/fuzz/$target" -max_total_time="$seconds" -timeout="$timeout" -max_len=1048576 \
      -rss_limit_mb=2560 -malloc_limit_mb="$malloc_limit" -detect_leaks=1 -artifact_prefix="$findings/$target-" -print_final_stats=1 "$work" \
      >"$log" 2>&1 || code=$?
  echo "$code" >"$build/work/$target.status"
}
running=()
for target in "${built[@]}"; do
  if [ "${#running[@]}" -ge "$parallel" ]; then
    wait "${running[0]}" || true
    running=("${running[@]:1}")
  fi
  fuzz_one "$target" &
  running+=("$!")
done
for pid in "${running[@]}"; do wait "$pid" || true; done
status=0
summary=()
for target in "${built[@]}"; do
  log="$build/$target.log"
  if [ "$(cat "$build/work/$target.status" 2>/dev/null || echo 1)" -ne 0 ]; then status=1; fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  added="$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -1)"
  rss="$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)"
  # A run that ends on a finding has no closing line with its time.
  ran="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1s/p' "$log" | tail -1)"
  summary+=("$target ${runs:-?} executions in ${ran:-less than ${seconds}s (a finding)}, ${added:-?} new inputs, peak ${rss:-?} MB")
done

printf '%s\n' "${summary[@]}"
if [ "$status" -ne 0 ] || ls "$findings"/* >/dev/null 2>&1; then
  echo "fuzzing found a problem: see $findings and $build/*.log" >&2
  exit 1
fi
echo "no findings in ${#built[@]} targets"
