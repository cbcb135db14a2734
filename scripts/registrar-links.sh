#!/usr/bin/env bash
# Lists, for every program of a build folder, the library sources with self-registering objects
# whose object file the program links: the sources that decide what the program's registries
# (console variables and commands, action types, file system devices, game commands, installed
# hooks) hold before main runs. A static library's member is linked only when the program needs
# one of its symbols, and a unity batch is one member, so the list shows what a batch layout does
# to each program's registries. Each program is linked once more with the linker's trace into a
# scratch file (debug information left out); the build's own outputs are not touched.
#
#   bash scripts/registrar-links.sh BUILD_DIR REGISTRAR_LIST [JOBS [BATCHES]] > links.txt
#
# REGISTRAR_LIST names the sources to look for, one "target path" a line, paths below the
# checkout (a configure's unity_registrar_sources.txt, or any list of that form). Each output
# line is "program source"; a program that links none prints "program -". Programs the build
# has not linked are left out.
#
# With BATCHES (the unity_registrar_batches.txt of a configure with the batches, each line
# "target file source..."), run on a build that compiles the self-registering sources on their
# own (-DZUN_UNITY_BATCH_REGISTRARS=OFF), it also checks that every program links either all of
# a batch's sources or none (then the batch registers in each program what its sources did), and
# fails naming each program and batch where that is not so.
set -euo pipefail
build="$(cd "$1" && pwd)"
list="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
jobs="${3:-4}"
batches="${4:+$(cd "$(dirname "$4")" && pwd)/$(basename "$4")}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$build"

# The unity batches of the libraries, CMake's (TARGET.dir/Unity/unity_N_cxx.cxx) and those of
# the self-registering sources (registrar_batches/TARGET/batch_N.cxx): "target member source"
# for each source a batch includes.
: >"$scratch/batches"
for unity in $(find . -path '*.dir/Unity/unity_*_cxx.cxx' -o -path './registrar_batches/*/batch_*.cxx' | sort); do
  case "$unity" in
    ./registrar_batches/*) target="$(basename "$(dirname "$unity")")" ;;
    *) target="$(basename "$(dirname "$(dirname "$unity")")" .dir)" ;;
  esac
  member="$(basename "$unity").o"
  sed -n 's/^#include "\(.*\)"$/\1/p' "$unity" | while read -r source; do
    echo "$target $member ${source#"$root"/}"
  done >>"$scratch/batches"
done

link_one() {
  local program="$1" out
  # Only the programs the build has linked (their objects are there).
  if [ ! -e "$program" ]; then
    return 0
  fi
  out="$scratch/$(echo "$program" | tr / _)"
  # The build's link command, writing elsewhere and tracing its inputs.
  ninja -t commands "$program" | tail -n 1 | sed -e 's/^: && //' -e 's/ && :$//' \
    -e "s# -o $program # -o $out.bin #" -e 's/ -gz / /g' -e 's/-Xlinker --threads=1//' \
    -e 's#^\([^ ]*\) #\1 -Wl,--trace -Wl,--strip-debug #' >"$out.cmd"
  (bash "$out.cmd" 2>&1 || echo "LINK FAILED") >"$out.trace"
  rm -f "$out.bin"
  if grep -q 'LINK FAILED' "$out.trace"; then
    echo "registrar-links: the trace link of $program failed:" >&2
    cat "$out.trace" >&2
    return 1
  fi
  # Members: lib/libNAME.a(MEMBER).
  sed -n 's#^\(.*/\)\{0,1\}lib\([^/]*\)\.a(\(.*\))$#\2 \3#p' "$out.trace" | sort -u | awk -v program="$program" \
    -v list="$list" -v batches="$scratch/batches" '
    BEGIN {
      while ((getline line < list) > 0) {
        split(line, f, " "); n = split(f[2], p, "/")
        kept[f[1] " " p[n] ".o"] = f[2]; registrar[f[2]] = 1
      }
      while ((getline line < batches) > 0) {
        split(line, f, " ")
        if (f[3] in registrar) batch[f[1] " " f[2]] = batch[f[1] " " f[2]] " " f[3]
      }
      found = 0
    }
    {
      key = $1 " " $2
      if (key in kept) { print program " " kept[key]; found = 1 }
      if (key in batch) {
        n = split(batch[key], s, " ")
        for (i = 1; i <= n; i++) { print program " " s[i]; found = 1 }
      }
    }
    END { if (!found) print program " -" }'
}
export -f link_one
export scratch list

grep '^build [^:]*: CXX_EXECUTABLE_LINKER' build.ninja | awk '{print $2}' | tr -d : |
  xargs -P "$jobs" -I{} bash -c 'link_one "$1" > "$scratch/$(echo "$1" | tr / _).list"' _ {}
cat "$scratch"/*.list | sort >"$scratch/links"
cat "$scratch/links"
if [ -n "$batches" ]; then
  awk -v links="$scratch/links" '
    BEGIN { while ((getline line < links) > 0) { split(line, f, " "); linked[f[1] " " f[2]] = 1; program[f[1]] = 1 } }
    NF >= 3 {
      for (p in program) {
        have = ""; miss = ""
        for (i = 3; i <= NF; i++) {
          if ((p " " $i) in linked) have = have " " $i; else miss = miss " " $i
        }
        if (have != "" && miss != "") {
          printf "registrar-links: %s links%s but not%s (one batch)\n", p, have, miss > "/dev/stderr"
          bad = 1
        }
      }
    }
    END { exit bad }' "$batches"
fi
