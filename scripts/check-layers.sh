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

# folder: the folders its sources may include (itself always).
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
)
for folder in $world; do
  allowed[$folder]="engine baselib physics audio input particles net video game/missions $world"
done
# The game session stands above the world, the commands and the missions.
allowed[game/session]="engine baselib physics audio input particles net video game/commands game/missions $world"
# The mission scripts stand above the session and drive its world.
allowed[game/missions/scripts]="engine baselib physics audio input particles net video game/commands game/missions game/session $world"
# Freeplay (controller core, observers, event base) stands above the session; the mission scripts
# (the controller's registration and the scripted player) reach it.
allowed[game/freeplay]="engine baselib physics audio input particles net video game/commands game/missions game/session $world"
allowed[game/missions/scripts]+=" game/freeplay"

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
