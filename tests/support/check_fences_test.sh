#!/usr/bin/env bash
# The fence check passes a tree whose sections have headings only, and fails on each kind of
# fence planted in it: a closing line in C++, CMake and XML, and a trailing marker on code.
set -euo pipefail
check="${1:?usage: check_fences_test.sh CHECK_SCRIPT}"
work="$(mktemp -d "${TMPDIR:-/tmp}/zun-fences.XXXXXX")"
trap 'rm -rf "$work"' EXIT

clean_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/game"
  cat >"$work/tree/game/clean.cpp" <<'CPP'
// --- Selection and picking ---
// Picks the object under the cursor.
int Pick() { return 1; }  // the nearest one
// ---------------------------------------------------------------------------------------------
#include "game/clean.h"
CPP
  printf '# --- Route finder ---\nadd_library(x a.cpp)  # the search\n' >"$work/tree/game/CMakeLists.txt"
}

expect() {
  local want="$1" what="$2" status=0
  bash "$check" "$work/tree" >"$work/out" 2>&1 || status=$?
  if [ "$want" = pass ] && [ "$status" -ne 0 ]; then
    echo "FAIL: $what: the check failed"; cat "$work/out"; exit 1
  fi
  if [ "$want" = fail ] && [ "$status" -eq 0 ]; then
    echo "FAIL: $what: the check passed"; cat "$work/out"; exit 1
  fi
  echo "ok: $what ($want)"
}

clean_tree
expect pass "headings, rules and plain trailing comments"

cases=(
  "game/a.cpp|  // --- end of selection and picking ---"
  "game/b.h|// --- End of route finder ---"
  "game/CMakeLists.txt|# --- end of sandbox mission ---"
  "media/strings.xml|    <!-- --- end of HUD base --- -->"
  "game/c.cpp|  StepPlayer();  // --- sandbox mission ---"
  "game/d.cpp|#include \"game/x.h\"  // --- key actions ---"
  "game/CMakeLists.txt|  session_camera.cpp  # --- game camera ---"
)
for entry in "${cases[@]}"; do
  file="${entry%%|*}"
  line="${entry#*|}"
  clean_tree
  mkdir -p "$work/tree/$(dirname "$file")"
  printf '%s\n' "$line" >>"$work/tree/$file"
  expect fail "$file: $line"
done
