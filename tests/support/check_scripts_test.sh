#!/usr/bin/env bash
# The source checks pass a small clean tree and fail on each fault planted in it:
# - the fence check on a closing line in C++, CMake and XML, and on a trailing marker on code;
# - the architecture check on docs that point at an outside document's numbered sections;
# - the layer check on an include that reaches up or sideways.
set -euo pipefail
scripts="${1:?usage: check_scripts_test.sh SCRIPTS_FOLDER}"
check="$scripts/check-fences.sh"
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

# The planted lines are put together here, so that this file holds no fence of its own.
d="---"
cases=(
  "game/a.cpp|  // $d end of selection and picking $d"
  "game/b.h|// $d End of route finder $d"
  "game/CMakeLists.txt|# $d end of sandbox mission $d"
  "media/strings.xml|    <!-- $d end of HUD base $d -->"
  "game/c.cpp|  StepPlayer();  // $d sandbox mission $d"
  "game/d.cpp|#include \"game/x.h\"  // $d key actions $d"
  "game/CMakeLists.txt|  session_camera.cpp  # $d game camera $d"
)
for entry in "${cases[@]}"; do
  file="${entry%%|*}"
  line="${entry#*|}"
  clean_tree
  mkdir -p "$work/tree/$(dirname "$file")"
  printf '%s\n' "$line" >>"$work/tree/$file"
  expect fail "$file: $line"
done

# The architecture check: a tree whose one folder is placed and whose design index lists every
# section passes; a doc that points at an outside document's section fails it.
docs_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/docs/design" "$work/tree/game"
  printf '# Readme\n' >"$work/tree/README.md"
  printf '# Architecture\n\n`docs/` holds these pages, `game/` the game. Parts of a frame are drawn below.\n' \
    >"$work/tree/docs/architecture.md"
  printf '# Design\n\n- [Frames](design/engine.md#frames)\n' >"$work/tree/docs/design.md"
  printf '# Engine\n\n## Frames\nThe frame has parts: update and draw.\n' >"$work/tree/docs/design/engine.md"
}
check="$scripts/check-architecture.sh"
docs_tree
expect pass "docs in their own words"
# The planted mentions are put together here, so that this file names no outside document itself.
P="Par"
for line in "Sound choices (not the ${P}t's words)." "The ${P}ts' render contexts map to components." \
  "As ${P}t 5.210 says." "See pie""ce-03.md." "The spe""cification asks for it."; do
  docs_tree
  printf '%s\n' "$line" >>"$work/tree/docs/design/engine.md"
  expect fail "docs/design/engine.md: $line"
done

# The layer check: includes down the layers pass; one up or sideways fails it.
layers_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/baselib" "$work/tree/game/session" "$work/tree/game/missions" "$work/tree/game/play"
  printf '#include "engine/math.h"\n' >"$work/tree/baselib/a.cpp"
  printf '#include "game/missions/mission.h"\n#include "game/scene/escene.h"\n' >"$work/tree/game/session/a.cpp"
  printf '#include "game/session/game.h"\n#include "game/freeplay/freeplay.h"\n' >"$work/tree/game/play/a.cpp"
}
check="$scripts/check-layers.sh"
layers_tree
expect pass "includes down the layers"
for entry in "baselib/b.cpp|game/scene/escene.h" "game/missions/b.h|game/session/game.h" \
  "game/session/b.cpp|game/freeplay/freeplay.h" "game/play/b.cpp|game/mission_scripts/mission_scripts.h"; do
  layers_tree
  printf '#include "%s"\n' "${entry#*|}" >"$work/tree/${entry%%|*}"
  expect fail "${entry%%|*} includes ${entry#*|}"
done
