#!/usr/bin/env bash
# Installs the dependencies, builds the game with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test. Extra arguments go to ctest (for example: -L baselib).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${ZUN_TEST_BUILD_DIR:-$root/build/test}"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUN_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZUN_BENCH=ON
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
