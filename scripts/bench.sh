#!/usr/bin/env bash
# Builds the benchmarks in the optimised build (build/optimised, the Release build that
# scripts/test.sh checks with ZUN_CHECK_OPTIMISED=1: no sanitizers) and runs every benchmark program (one
# per bench/ folder, FOLDER_bench), each comparing our hot paths with a reference in the same run
# (XML against pugixml, strings against std::string, grid queries against a scan, the searches
# against Boost Graph and Recast/Detour, ...) or measuring figures against their goals. Each
# program prints its ratio lines (ratios of CPU medians over the repetitions) or its measured
# figures with their goals, each marked "met" or "NOT met", and exits non-zero on a missed goal or
# a failed answer check (bench/support/ratio.h). The script ends with one table of every ratio
# and figure, its goal and whether it was met, and exits non-zero when a goal was missed or a
# program failed. The programs run pinned to the cores of ZUN_BENCH_CPUS (default 2-7) and
# niced, so that other work on a shared machine slows both sides of a pair alike. A program that
# needs a display (render_bench) runs under xvfb-run when there is none.
#
#   bash scripts/bench.sh                      # every benchmark program
#   bash scripts/bench.sh xml_bench baselib_bench
#   bash scripts/bench.sh routefinder_bench:routefinder_frame_bench   # the named sources alone
#   ZUN_BENCH_REPETITIONS=9 bash scripts/bench.sh
#   ZUN_BENCH_JOBS=2 bash scripts/bench.sh     # build jobs (default 4)
#   ZUN_BENCH_BUILD_DIR=DIR bash scripts/bench.sh   # another build folder (default build/optimised)
#   ZUN_BENCH_BUILD=0 bash scripts/bench.sh    # run the programs as they are built, build nothing
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZUN_BENCH_BUILD_DIR:-$root/build/optimised}"
repetitions="${ZUN_BENCH_REPETITIONS:-5}"
jobs="${ZUN_BENCH_JOBS:-4}"

cpus="${ZUN_BENCH_CPUS:-2-7}"

# The benchmarks of a bench/ folder are one program, FOLDER_bench (zun_bench_sources); a source
# that must stay apart is a program of its own (zun_bench NAME). An entry PROGRAM:SOURCES runs
# the named sources of a folder's program alone (--source=, bench/support/folder_main.h),
# PROGRAM all of them.
programs=("$@")
if [[ ${#programs[@]} -eq 0 ]]; then
  for list in "$root"/bench/*/CMakeLists.txt; do
    folder="$(basename "$(dirname "$list")")"
    [[ "$folder" == support ]] && continue
    if grep -q '^zun_bench_sources(' "$list"; then
      programs+=("${folder}_bench")
    fi
    while read -r own; do
      programs+=("$own")
    done < <(sed -n 's/^zun_bench(\([A-Za-z0-9_]*\).*/\1/p' "$list")
  done
fi
targets=()
for entry in "${programs[@]}"; do
  targets+=("${entry%%:*}")
done

if [[ "${ZUN_BENCH_BUILD:-1}" != 0 ]]; then
  # A folder not yet configured is configured as scripts/test.sh configures its optimised build,
  # so that the two share one tree and neither reconfigures the other's; a configured folder only
  # gets its benchmarks switched on.
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUN_TESTS=ON -DZUN_BENCH=ON \
      -DZUN_UNITY=ON -DZUN_UNITY_BATCH_SIZE=32 -DZUN_UNITY_TESTS=ON -DZUN_TEST_LINK=OFF \
      -DZUN_UNITY_KEEP_REGISTRARS_APART=ON > /dev/null
  elif ! grep -q '^ZUN_BENCH:BOOL=ON$' "$build/CMakeCache.txt"; then
    cmake -S "$root" -B "$build" -DZUN_BENCH=ON > /dev/null
  fi
  nice cmake --build "$build" -j "$jobs" --target "${targets[@]}"
fi
# The optimised build makes no data of its own (scripts/test.sh links the sanitizer build's data
# into it, the same sources made by the same tools); the benchmarks that read the build's data
# (the maps, the bundled files) read those trees, linked here the same way when missing.
data_build="${ZUN_BENCH_DATA_BUILD_DIR:-$root/build/test-clang}"
for tree in media data mods; do
  if [[ -e "$data_build/$tree" ]] && { [[ -L "$build/$tree" ]] || [[ ! -e "$build/$tree" ]]; }; then
    ln -sfn "$data_build/$tree" "$build/$tree"
  fi
done
for program in "${targets[@]}"; do
  if [[ ! -x "$build/bench/$program" ]]; then
    echo "bench.sh: no benchmark program $build/bench/$program" >&2
    exit 2
  fi
done

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The rows of the closing table: program, what was measured, the figure, its goal and the
# verdict, separated by tabs.
rows=""
status=0
for entry in "${programs[@]}"; do
  program="${entry%%:*}"
  sources=()
  if [[ "$entry" == *:* ]]; then
    sources=("--source=${entry#*:}")
  fi
  display=()
  if [[ "$program" == render_bench && -z "${DISPLAY:-}" ]]; then
    display=(xvfb-run -a -s "-screen 0 1024x768x24")
  fi
  echo
  echo "=== $entry"
  # Repetitions of both sides of a pair run interleaved in random order, so that a busy machine
  # slows both alike.
  code=0
  output="$("${display[@]}" taskset -c "$cpus" nice "$build/bench/$program" "${sources[@]}" \
    --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true 2>&1)" || code=$?
  echo "$output"
  # A ratio line reads "  LABEL  ours/ref RATIO  (cpu, goal <= GOAL: met)"; a measured figure's
  # line is kept whole, its verdict the worst of the line.
  rows+="$(printf '%s\n' "$output" | awk -v program="$entry" '
    /(ours\/ref|ref\/ours) +[0-9.]+ +\(/ {
      match($0, / (ours\/ref|ref\/ours) +[0-9.]+/)
      label = substr($0, 1, RSTART - 1); sub(/^ +/, "", label); sub(/ +$/, "", label)
      split(substr($0, RSTART + 1, RLENGTH - 1), figure, / +/)
      goal = "-"; verdict = "-"
      if (match($0, /goal [<>]= [0-9.]+/)) goal = substr($0, RSTART + 5, RLENGTH - 5)
      if ($0 ~ /NOT met/) verdict = "NOT met"; else if ($0 ~ /: met/) verdict = "met"
      printf "%s\t%s\t%s %s\t%s\t%s\n", program, label, figure[1], figure[2], goal, verdict
      next
    }
    /(: met|NOT met|misses a goal)/ {
      line = $0; sub(/^ +/, "", line)
      printf "%s\t%s\t\t\t%s\n", program, line, ($0 ~ /NOT met|misses a goal/) ? "NOT met" : "met"
    }
    /^benchmark check failed/ { printf "%s\t%s\t\t\tFAILED\n", program, $0 }
  ')"$'\n'
  if [[ "$code" -ne 0 ]]; then
    status=1
    rows+="$entry"$'\t'"exit status $code"$'\t\t\t'"FAILED"$'\n'
  fi
done

echo
echo "=== Every ratio (CPU or wall medians, $repetitions repetitions) and measured figure with its goal"
printf '%s' "$rows" | grep -v '^$' | awk -F '\t' '
  BEGIN { printf "%-22s %-60s %-16s %-8s %s\n", "program", "measured", "figure", "goal", "verdict" }
  { printf "%-22s %-60s %-16s %-8s %s\n", $1, $2, $3, $4, $5 }'
missed="$(printf '%s' "$rows" | awk -F '\t' '$5 == "NOT met" || $5 == "FAILED"' | wc -l)"
if [[ "$status" -ne 0 || "$missed" -ne 0 ]]; then
  echo "bench.sh: $missed rows of the table not met or failed"
  exit 1
fi
echo "bench.sh: every goal met"
