#!/usr/bin/env bash
# Fuzzes the game object's map record and network delta readers (fuzz/objrecord_fuzz.cpp) for the
# given number of seconds (default 60) with clang's libFuzzer, through scripts/fuzz-all.sh.
#   bash scripts/fuzz-objrecords.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec bash "$root/scripts/fuzz-all.sh" "${1:-60}" objrecord_fuzz
