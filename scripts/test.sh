#!/usr/bin/env bash
# Installs the dependencies, builds the game with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test. Extra arguments go to ctest (for example: -L baselib).
#
# With ZUN_CHECK_OPTIMISED=1 (continuous integration sets it) every source, tests and benchmarks
# included, is also compiled in the Release configuration with warnings as errors (the
# optimiser's warnings differ from the test build's), before the tests run; the game, the tools
# and the benchmarks are linked there, the test programs only in the sanitizer build. Release and
# RelWithDebInfo optimise alike and differ only in debug information, so that one build checks
# both. The benchmarks are built there only: under the sanitizers they measure nothing. The plays
# of the test stage then start that build's game (ZUN_GAME_PROGRAM).
#
# Each stage starts with a line "test.sh: stage NAME" (scripts/ci-time.sh times them), and each
# stage line and the end of the run are followed by "test.sh: cpu SECONDS": the processor time of
# the commands run so far, so that a timing on a shared machine can tell work from waiting.
set -euo pipefail
# Prints the user and system time of the commands this script ran and waited for, in whole
# seconds. The builtin runs in this shell (a subshell would count only its own children).
report_cpu() {
  local file
  file="$(mktemp)"
  times >"$file"
  awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; i++) {
      split($i, part, "m"); sub("s", "", part[2]); total += part[1] * 60 + part[2]
    }
    printf "test.sh: cpu %d\n", total + 0.5
  }' "$file"
  rm -f "$file"
}
stage() {
  echo "test.sh: stage $1"
  report_cpu
}
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
jobs="$(nproc)"

# The compiler cache keys on paths relative to the checkout, so a clone in another folder (or
# another worktree) reuses what an earlier build compiled; the debug information then names
# relative paths too.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
# The tests read a precompiled header, which the cache keeps only with this sloppiness.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"

# The optimised build compiles in unity batches (a third of the cost of compiling file by file).
# The sanitizer build batches its libraries in the same batches of 32 (ZUN_UNITY_BATCH_SIZE;
# ZUN_UNITY=OFF compiles them file by file; batches of 32 took 7 % less processor time than
# batches of 16 in this build and 4 % less in the optimised one, docs/design/build.md); the
# sources that define self-registering console commands and variables, action registrars and
# hook installers, found by a scan at configure time, then compile in batches of their own, each
# batch holding only sources that every program links together, or on their own
# (cmake/zun_unity_registrars.cmake), so each is linked exactly where its own source is. Its
# tests compile in unity batches of 32 shared by the groups of a test program (ZUN_UNITY_TESTS,
# on unless set to OFF; ZUN_TEST_BATCH_SIZE in tests/CMakeLists.txt).
#
# Every test program links most of the game, so the sanitizer build is kept small: line tables
# only (enough for the sanitizers' stack traces), compressed debug sections, the linker drops the
# functions a program never reaches, and the programs are not position-independent (the
# sanitizers' per-check records would otherwise each carry a load-time relocation). Without this
# the build tree outgrows a CI machine's disk.
#
# The sanitizer build's compiler is ZUN_SANITIZER_COMPILER: clang (the default) or gcc. Clang
# compiles that build's units in less processor time (a test batch in about half), and its
# AddressSanitizer does not treat UndefinedBehaviorSanitizer's check records as globals of the
# program, so a test process starts with less to register and scan. The optimised check and a
# developer's Debug, Release and RelWithDebInfo builds use GCC, so both compilers' warnings are
# errors in every run. Each compiler's build has a folder of its own (build/test-clang,
# build/test), since CMake does not change the compiler of a configured folder.
case "${ZUN_SANITIZER_COMPILER:-clang}" in
  gcc)
    sanitizer_compiler=()
    default_build="$root/build/test" ;;
  clang)
    sanitizer_compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    default_build="$root/build/test-clang" ;;
  *)
    echo "test.sh: ZUN_SANITIZER_COMPILER must be gcc or clang, not '$ZUN_SANITIZER_COMPILER'" >&2
    exit 2 ;;
esac
build="${ZUN_TEST_BUILD_DIR:-$default_build}"
stage "sanitizer build ($build)"
cmake -S "$root" -B "$build" -G Ninja "${sanitizer_compiler[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DZUN_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -gz -O1 -ffunction-sections -fdata-sections" \
  -DCMAKE_EXE_LINKER_FLAGS_DEBUG="-gz -Wl,--gc-sections -no-pie" -DZUN_BENCH=OFF \
  -DZUN_UNITY="${ZUN_UNITY:-ON}" -DZUN_UNITY_BATCH_SIZE="${ZUN_UNITY_BATCH_SIZE:-32}" \
  -DZUN_UNITY_TESTS="${ZUN_UNITY_TESTS:-ON}"
cmake --build "$build" -j "$jobs"

if [ "${ZUN_CHECK_OPTIMISED:-0}" = 1 ]; then
  # Every source is compiled and the game, the tools and the benchmarks are linked, so that what
  # only the benchmarks link is linked somewhere. The test programs are not linked a second time
  # (ZUN_TEST_LINK=OFF: they are linked and run in the sanitizer build). The libraries and the
  # tests compile in the batches the sanitizer build uses (a name clash shows in both);
  # the tests' own sources, -O0 in both builds, go through the compiler's front end only
  # (cmake/syntax-only.sh). This build's game plays the test scripts (below), so the sources
  # with self-registering objects are kept out of the ordinary batches, as in the game a player
  # builds.
  optimised="${ZUN_OPTIMISED_BUILD_DIR:-$root/build/optimised}"
  stage "Release build ($optimised)"
  cmake -S "$root" -B "$optimised" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUN_TESTS=ON -DZUN_BENCH=ON \
    -DZUN_UNITY=ON -DZUN_UNITY_BATCH_SIZE="${ZUN_UNITY_BATCH_SIZE:-32}" -DZUN_UNITY_TESTS=ON -DZUN_TEST_LINK=OFF \
    -DZUN_UNITY_KEEP_REGISTRARS_APART=ON
  cmake --build "$optimised" -j "$jobs"
  # The plays (freeplay and mission scripts, headless and windowed) start the optimised build's
  # game: a play of the sanitizer build's game costs three times the processor time, and the
  # plays are the largest part of the test stage. The sanitizers still watch the game's code
  # through the in-process tests and the program tests that start the game for its start-up,
  # wiring, saves and network (tests/support/child_process.h, GameProgram). That build makes no
  # data of its own (nothing of it ran so far), so its game reads the sanitizer build's: the same
  # sources made by the same tools.
  for tree in media data mods; do
    if [ -e "$build/$tree" ] && { [ -L "$optimised/$tree" ] || [ ! -e "$optimised/$tree" ]; }; then
      ln -sfn "$build/$tree" "$optimised/$tree"
    fi
  done
  export ZUN_GAME_PROGRAM="$optimised/bin/zun"
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
stage "tests"
cd "$build"
# CTest starts the costliest tests first when it knows their times (it keeps them in the build
# folder from run to run). A fresh folder is given the times of a whole earlier run
# (tests/test-costs.txt, written by scripts/test-costs.sh), so that the longest tests do not start
# last and run on alone while the other processors wait.
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -s "$costs" ] && [ -f "$root/tests/test-costs.txt" ]; then
  mkdir -p "$(dirname "$costs")"
  awk '!/^#/ && NF == 2 { print $2, 1, $1 }' "$root/tests/test-costs.txt" >"$costs"
fi
# Twice as many tests as processors run at once: many tests spend much of their time waiting (a
# game started by the test hands its physics step to worker threads and waits for it, a windowed
# test for its display server), and the tests hold while the machine is busy twice over.
status=0
ctest --output-on-failure -j "$((2 * jobs))" "$@" || status=$?
report_cpu
exit "$status"
