#!/usr/bin/env bash
# Writes tests/test-costs.txt from a build folder's test timings, so that a fresh build folder's
# first test run starts the longest tests first (scripts/test.sh hands the file to CTest).
#
#   bash scripts/test-costs.sh BUILD_FOLDER [MIN_SECONDS]
#
# CTest keeps the average time of each test of a build folder in
# Testing/Temporary/CTestCostData.txt and, running tests in parallel, starts the costliest first.
# A fresh folder has no such file, and then the tests start in the order they were declared, so
# a long test declared late (a windowed group, a program that plays a script) runs on alone at
# the end while the other processors wait. Only tests of at least MIN_SECONDS (default 3) are
# kept: the order of the short ones hardly matters. Names that hold a space (parameterised
# tests' "  # GetParam() = ..." suffix) are left out, as CTest's own reader cannot read them.
set -euo pipefail
build="${1:?usage: test-costs.sh BUILD_FOLDER [MIN_SECONDS]}"
min="${2:-3}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
data="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$data" ]; then
  echo "test-costs: $data does not exist: run the tests in $build first" >&2
  exit 2
fi
out="$root/tests/test-costs.txt"
{
  echo "# The seconds each long test took in a whole run (scripts/test-costs.sh writes this file;"
  echo "# scripts/test.sh gives it to CTest when a build folder has no timings of its own)."
  awk -v min="$min" '
    /^---/ { exit }
    NF == 3 && $3 + 0 >= min { printf "%.1f %s\n", $3, $1 }' "$data" | sort -k1,1nr -k2,2
} >"$out.tmp"
mv "$out.tmp" "$out"
echo "test-costs: $(grep -vc '^#' "$out") tests in $out"
