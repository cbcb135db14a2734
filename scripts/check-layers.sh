#!/usr/bin/env bash
# Checks that every library folder includes only the folders below it (docs/design/build.md, "Build"):
# the link graph has no cycle as long as the includes have none. Prints each include that
# reaches up or sideways and fails when there is one.
#
#   bash scripts/check-layers.sh [ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

# The game's world: one library (zun_game), whose folders may include one another.
world="game/scene game/objects game/actors game/persons game/vehicles game/routefinder game/actions game/commands"
# What every folder of the world may include besides the world itself.
below_world="engine baselib physics audio input particles net video game/missions"

# folder: the folders its sources may include (itself always). One line a folder; no folder lies
# inside another.
declare -A allowed=(
  [engine]=""
  [baselib]="engine"
  [physics]="engine baselib"
  [audio]="engine baselib"
  [input]="engine baselib"
  [particles]="engine baselib"
  [net]="engine baselib"
  [video]="engine baselib audio"
  [game/missions]="engine baselib"
  [game/scene]="$below_world $world"
  [game/objects]="$below_world $world"
  [game/actors]="$below_world $world"
  [game/persons]="$below_world $world"
  [game/vehicles]="$below_world $world"
  [game/routefinder]="$below_world $world"
  [game/actions]="$below_world $world"
  [game/commands]="$below_world $world"
  # The game session stands above the world, the commands and the missions.
  [game/session]="$below_world $world"
  # Freeplay (controller core, observers, event base) stands above the session.
  [game/freeplay]="$below_world $world game/session"
  # The mission scripts (the missions' classes, their registration and the freeplay controller's)
  # stand above the session and freeplay, and drive the session's world.
  [game/mission_scripts]="$below_world $world game/session game/freeplay"
  # The scripted player stands above the session and freeplay, beside the mission scripts.
  [game/play]="$below_world $world game/session game/freeplay"
  # The session's network link and the effects of received events stand above the session,
  # freeplay and the built-in commands, below the screens.
  [game/multiplayer]="$below_world $world game/session game/freeplay"
)
# A folder inside another would take the outer folder's place for its own files: each folder of
# the table is one layer, beside the others.
for folder in "${!allowed[@]}"; do
  for outer in "${!allowed[@]}"; do
    case "$folder" in
      "$outer"/*)
        echo "check-layers: $folder lies inside $outer; give it a folder of its own"
        exit 1
        ;;
    esac
  done
done

rules=""
for folder in "${!allowed[@]}"; do
  rules+="$folder=${allowed[$folder]};"
done
folders=()
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] && folders+=("$folder")
done
grep -rHE '^\s*#\s*include\s+"[a-z_]+/' "${folders[@]}" --include='*.h' --include='*.cpp' |
  awk -v rules="$rules" '
    BEGIN {
      n = split(rules, list, ";")
      for (i = 1; i <= n; ++i) {
        if (list[i] == "") continue
        split(list[i], rule, "=")
        may[rule[1]] = " " rule[1] " " rule[2] " "
      }
    }
    {
      file = $0; sub(/:.*/, "", file)
      target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
      split(target, parts, "/")
      included = (parts[1] == "game") ? parts[1] "/" parts[2] : parts[1]
      folder = ""
      for (f in may) if (index(file, f "/") == 1 && length(f) > length(folder)) folder = f
      if (folder == "" || index(may[folder], " " included " ") > 0) next
      printf "check-layers: %s includes \"%s\": %s may not reach %s\n", file, target, folder, included
      bad = 1
    }
    END { exit bad }'
echo "check-layers: every library folder includes only the folders below it"
