#!/usr/bin/env bash
# Builds the benchmarks optimised (Release, no sanitizers) and runs the ones that compare the
# foundation's hot paths with a reference in the same run: XML against pugixml, strings against
# std::string, small compressed files against reading them by hand, grid queries against a scan,
# the street search against Boost Graph's Dijkstra, the car and person searches against
# Recast/Detour on the same obstacles, and the route finder's frame against its 12 ms budget.
# Each program prints its ratio lines (ratios of CPU medians over the repetitions) or its
# measured figures with their goals, each marked "met" or "NOT met"; this script prints those
# lines again, together, at the end. The programs run pinned to the cores of ZUN_BENCH_CPUS
# (default 2-7) and niced, so that other work on a shared machine slows both sides of a pair
# alike.
#
#   bash scripts/bench.sh            # the foundation benchmarks
#   bash scripts/bench.sh --all      # and the engine's, physics, audio, video, lights, particles,
#                                    # terrain and render programs (render_bench needs a display)
#   ZUN_BENCH_REPETITIONS=9 bash scripts/bench.sh
#   ZUN_BENCH_JOBS=2 bash scripts/bench.sh   # build jobs (default 4)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZUN_BENCH_BUILD_DIR:-$root/build/bench}"
repetitions="${ZUN_BENCH_REPETITIONS:-5}"
jobs="${ZUN_BENCH_JOBS:-4}"

cpus="${ZUN_BENCH_CPUS:-2-7}"

# The benchmarks of a bench/ folder are one program, FOLDER_bench; an entry PROGRAM:SOURCES runs
# the named sources of it alone (--source=, bench/support/folder_main.h), PROGRAM all of them.
programs=(baselib_bench xml_bench vfs_bench scene_bench:scene_grid_bench
          routefinder_bench:street_graph_bench,routefinder_search_bench,routefinder_frame_bench)
if [[ "${1:-}" == "--all" ]]; then
  programs+=(engine_bench physics_bench audio_bench video_bench lights_bench particles_bench terrain_bench net_bench
             render_bench)
fi
targets=()
for entry in "${programs[@]}"; do
  targets+=("${entry%%:*}")
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUN_SANITIZE=OFF -DZUN_TESTS=OFF \
  -DZUN_BENCH=ON > /dev/null
nice cmake --build "$build" -j "$jobs" --target "${targets[@]}"

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
summary=""
status=0
for entry in "${programs[@]}"; do
  program="${entry%%:*}"
  sources=()
  if [[ "$entry" == *:* ]]; then
    sources=("--source=${entry#*:}")
  fi
  echo
  echo "=== $entry"
  # Repetitions of both sides of a pair run interleaved in random order, so that a busy machine
  # slows both alike.
  output="$(taskset -c "$cpus" nice "$build/bench/$program" "${sources[@]}" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>&1)" || status=1
  echo "$output"
  lines="$(printf '%s\n' "$output" | grep -E '(^=== |ours/ref|ref/ours|benchmark check failed|: met|NOT met|misses a goal)' || true)"
  if [[ -n "$lines" ]]; then
    summary+="$entry"$'\n'"$lines"$'\n'
  fi
done

echo
echo "=== Ratios of CPU medians and measured figures ($repetitions repetitions) with their goals"
printf '%s' "$summary"
exit "$status"
