#!/usr/bin/env bash
# Checks that docs/architecture.md names every top-level folder and every folder of game/ (as
# `name/` and `game/name/`), so that a new folder cannot land without its place in the layers,
# and that docs/design.md lists every section heading of the design files under docs/design/.
#
#   bash scripts/check-architecture.sh [ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"
page=docs/architecture.md
index=docs/design.md
bad=0

# The folders of the source tree: tracked ones when this is a git checkout, else every folder
# but the build trees and hidden ones.
folders() {
  local base="$1"
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -- "${base:-.}" | sed -n "s#^${base}\([^/]*\)/.*#\1#p" | sort -u
  else
    find "./$base" -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name 'build*' -printf '%f\n' | sort
  fi
}

for folder in $(folders ""); do
  case "$folder" in .*) continue ;; esac
  if ! grep -qF "\`$folder/\`" "$page"; then
    echo "check-architecture: $page does not name the folder \`$folder/\`"
    bad=1
  fi
done
for folder in $(folders "game/"); do
  if ! grep -qF "\`game/$folder/\`" "$page"; then
    echo "check-architecture: $page does not name the folder \`game/$folder/\`"
    bad=1
  fi
done
for file in docs/design/*.md; do
  while IFS= read -r heading; do
    if ! grep -qF -- "- [${heading}](design/$(basename "$file")#" "$index"; then
      echo "check-architecture: $index does not list \"$heading\" of $file"
      bad=1
    fi
  done < <(sed -n 's/^## //p' "$file")
done
[ "$bad" = 0 ] || exit 1
echo "check-architecture: every folder has its place in $page, every design section its line in $index"
