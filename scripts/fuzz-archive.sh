#!/usr/bin/env bash
# Builds the archive reader fuzz target with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it.
#
#   scripts/fuzz-archive.sh [SECONDS] [libFuzzer arguments...]
#
# SECONDS defaults to 60. The corpus is kept in $ZUN_FUZZ_BUILD_DIR/corpus/archive (default
# build/fuzz), seeded with a few small archives; crashes are written to the current folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZUN_FUZZ_BUILD_DIR:-$root/build/fuzz}"
seconds="${1:-60}"
if [ "$#" -gt 0 ]; then shift; fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZUN_SANITIZE=ON -DZUN_FUZZ=ON -DZUN_WERROR=OFF -DZUN_TESTS=OFF -DZUN_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
cmake --build "$build" --target archive_fuzz

exe="$(find "$build" -type f -name archive_fuzz -perm -u+x | head -n 1)"
if [ -z "$exe" ]; then
  echo "archive_fuzz was not built" >&2
  exit 1
fi

# Seeds: the number of operations, the operation codes, then an archive file.
corpus="$build/corpus/archive"
mkdir -p "$corpus"
# ReadInt32, ReadString, ReadBlock into a new buffer over a plain archive with a 2-byte header.
printf '\x03\x04\x0e\x12\x00\x02\x00\x00\x00HD\x07\x00\x00\x00\x03\x00\x00\x00abc\x02\x00\x00\x00xy' \
  > "$corpus/seed-plain"
# ReadWString, ReadPackedPosition, ReadColor over a typed archive (4 tag bytes before each value).
printf '\x03\x0f\x15\x09\x01\x00\x00\x00\x00\x0d\x00\x00\x00\x01\x00\x00\x00h\x00\x0b\x00\x00\x00\x00\x80\x10\x00\x00\x00\x01\x02\x03\x04' \
  > "$corpus/seed-typed"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
"$exe" -max_total_time="$seconds" -max_len=65536 "$@" "$corpus"
