#!/usr/bin/env bash
# Builds the archive fuzz target with clang and runs it for a minute (override with
# ARCHIVE_FUZZ_SECONDS). It reads its input as an archive file and as a network message.
# Findings are written to build-fuzz/findings/; the script fails when the target found one.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${ARCHIVE_FUZZ_SECONDS:-60}"

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZUN_SANITIZE=ON >/dev/null
cmake --build "$build" --target archive_fuzz

work="$build/work/archive"
findings="$build/findings"
rm -rf "$work"
mkdir -p "$work" "$findings"

# Seeds: the number of read operations, their codes, then the archive's bytes.
# ReadInt32, ReadString, ReadBlock into a new buffer over a plain archive with a 2-byte header.
printf '\x03\x04\x0e\x12\x00\x02\x00\x00\x00HD\x07\x00\x00\x00\x03\x00\x00\x00abc\x02\x00\x00\x00xy' \
  >"$work/plain.bin"
# ReadWString, ReadPackedPosition, ReadColor over a typed archive (4 tag bytes before each value).
printf '\x03\x0f\x15\x09\x01\x00\x00\x00\x00\x0d\x00\x00\x00\x01\x00\x00\x00h\x00\x0b\x00\x00\x00\x00\x80\x10\x00\x00\x00\x01\x02\x03\x04' \
  >"$work/typed.bin"
# ReadCount, ReadArchive, ReadBool over bytes that also make a network message.
printf '\x03\x17\x19\x08\x21\x00\x00\x00\x07\x00\x00\x00\x80' >"$work/message.bin"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
status=0
"$build/fuzz/archive_fuzz" -max_total_time="$seconds" -max_len=1048576 -timeout=10 \
  -artifact_prefix="$findings/archive-" -print_final_stats=1 "$work" \
  >"$build/archive_fuzz.log" 2>&1 || status=1

if [ "$status" -ne 0 ] || ls "$findings"/archive-* >/dev/null 2>&1; then
  echo "fuzzing found a problem: see $findings and $build/archive_fuzz.log" >&2
  exit 1
fi
echo "no findings: archive readers ${seconds}s"
