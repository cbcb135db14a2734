#!/usr/bin/env bash
# Sums the build steps of a ninja log by kind, to see where a build's time goes:
#
#   bash scripts/ninja-sums.sh BUILD_FOLDER_OR_NINJA_LOG...
#
# Kinds: test compiles (objects below tests/), library compiles (every other object: the game's
# libraries, tools, the programs' own sources), links (programs and static libraries), and tools
# and media (every other step: generated media, precompiled headers, custom commands). Each
# output counts once, with its latest step, so a log read after a clean build (or after
# `ninja -t recompact`) tells the cost of that build. The summed seconds divided by the number of
# cores approach the wall time of a build on that many cores when the build has work for all.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: ninja-sums.sh BUILD_FOLDER_OR_NINJA_LOG..." >&2
  exit 2
fi
for arg in "$@"; do
  log="$arg"
  [ -d "$arg" ] && log="$arg/.ninja_log"
  echo "$log:"
  awk -F'\t' '
    /^#/ { next }
    { last[$4] = $2 - $1 }
    END {
      for (out in last) {
        ms = last[out]
        if (out ~ /\.(o|obj)$/ && out ~ /(^|\/)tests\//) kind = "test compiles"
        else if (out ~ /\.(o|obj)$/) kind = "library compiles"
        else if (out ~ /\.gch$/ || out ~ /cmake_pch/) kind = "tools and media"
        else if (out ~ /\.a$/ || out !~ /\.[A-Za-z0-9_]+$/ && out !~ /\// && 0) kind = "links"
        else if (out ~ /\.a$/ || out ~ /(^|\/)(bin|tests\/bin|bench|tools)\/[^\/.]+$/ || out ~ /^[^\/.]+$/) kind = "links"
        else kind = "tools and media"
        sum[kind] += ms; count[kind]++; total += ms; steps++
      }
      n = split("test compiles,library compiles,links,tools and media", kinds, ",")
      for (i = 1; i <= n; i++) {
        k = kinds[i]
        printf "  %-18s %5d steps %9.0f s (%.1f s each)\n", k, count[k], sum[k] / 1000, count[k] ? sum[k] / 1000 / count[k] : 0
      }
      printf "  %-18s %5d steps %9.0f s; on 2 cores about %.0f s\n", "all", steps, total / 1000, total / 2000
    }' "$log"
done
