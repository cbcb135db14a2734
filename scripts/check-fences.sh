#!/usr/bin/env bash
# Checks that no source, script, data or document file closes a section with a line that records
# the work which added it (a comment of three dashes either side of "end of" and a name), or marks
# a line of code with a trailing section marker (a name between dashes after the code). A file that needs sections names each one with a
# single heading ("// --- Selection and picking ---") and no closing line. Prints each offending
# line and fails when there is one.
#
#   bash scripts/check-fences.sh [ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

# A closing line: a comment of dashes around "end of". The bracket keeps this script from
# matching its own pattern.
closing='(//|#|<!--|;)[[:space:]]*-{2,}[[:space:]]*[Ee]nd of[[:space:]]'
# A trailing marker: code, then a comment of three dashes around a name.
trailing='^[[:space:]]*([^/#<[:space:]]|#[a-z]).*[[:space:]](//|#)[[:space:]]*-{3}[[:space:]][^-].*[[:space:]]-{3}[[:space:]]*$'

# The tracked files of a git checkout, else every file but the build trees and hidden folders.
list_files() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
    [ "$(git -C "$root" rev-parse --show-toplevel)" = "$(pwd -P)" ]; then
    git ls-files -z
  else
    find . -mindepth 1 \( -name '.*' -o -name 'build*' \) -prune -o -type f -print0
  fi
}

found="$(list_files | xargs -0 -r grep -HInE -e "$closing" -e "$trailing" -- 2>/dev/null || true)"
if [ -n "$found" ]; then
  printf '%s\n' "$found" | sed 's/^/check-fences: section fence: /'
  exit 1
fi
echo "check-fences: no file closes a section or marks a line of code with a section fence"
