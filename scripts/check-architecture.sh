#!/usr/bin/env bash
# Checks that docs/architecture.md names every top-level folder and every folder of game/ (as
# `name/` and `game/name/`), so that a new folder cannot land without its place in the layers,
# and that docs/design.md lists every section heading of the design files under docs/design/ and
# every heading it lists is there; and that the docs describe this game in its own words, never by
# pointing at the numbered sections of an outside document.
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
# One pass over the index and the design files: each "## " heading of docs/design/X.md needs the
# line "- [heading](design/X.md#...)" in the index.
if ! awk -v index_file="$index" '
    FNR == NR { if (sub(/#.*$/, "")) listed[$0] = 1; next }
    /^## / {
      heading = substr($0, 4)
      name = FILENAME; sub(/^.*\//, "", name)
      if (!(("- [" heading "](design/" name) in listed)) {
        printf "check-architecture: %s does not list \"%s\" of %s\n", index_file, heading, FILENAME
        bad = 1
      }
    }
    END { exit bad }' "$index" docs/design/*.md; then
  bad=1
fi
# And the other way: each index line "- [heading](design/X.md#...)" names a "## heading" that X
# still has, so that a section lost in a merge cannot hide behind its index line; and no file has
# a section twice.
if ! awk -v index_file="$index" '
    FILENAME != index_file {
      if ($0 ~ /^## /) {
        name = FILENAME; sub(/^.*\//, "", name)
        if ((name SUBSEP substr($0, 4)) in present) {
          printf "check-architecture: docs/design/%s has the section \"%s\" twice\n", name, substr($0, 4)
          bad = 1
        }
        present[name SUBSEP substr($0, 4)] = 1
      }
      next
    }
    /^- \[.*\]\(design\/[^)#]*\.md#/ {
      line = $0
      file = line; sub(/^.*\]\(design\//, "", file); sub(/#.*$/, "", file)
      heading = line; sub(/^- \[/, "", heading); sub(/\]\(design\/[^)]*\)[^)]*$/, "", heading)
      if (!((file SUBSEP heading) in present)) {
        printf "check-architecture: %s lists \"%s\", which docs/design/%s does not have\n", index_file, heading, file
        bad = 1
      }
    }
    END { exit bad }' docs/design/*.md "$index"; then
  bad=1
fi
# The docs name what the game does, not where an outside document describes it: such a
# document's section word, capitalised after a lower-case word or followed by a section number,
# its file names, or its own name. The brackets keep this script from matching its own patterns.
docs=(README.md docs)
if mentions="$(grep -rsnHE '[a-z,;(] [P]arts?\b|[P]art [0-9]+\.[0-9]+|[p]iece-[0-9]+|[Ss]pecification' "${docs[@]}" 2>/dev/null)"; then
  printf '%s\n' "$mentions" | sed 's/^/check-architecture: the docs name an outside document: /'
  bad=1
fi
[ "$bad" = 0 ] || exit 1
echo "check-architecture: every folder has its place in $page, every design section its line in $index and back, and the docs speak for themselves"
