#!/bin/sh
# Runs a tool of the build for a test that CTest starts directly:
#
#   sh tests/support/optimised_tool.sh BUILT_TOOL ARGUMENTS...
#
# BUILT_TOOL, unless ZUN_GAME_PROGRAM names another build's game and that build has a tool of the
# same name beside it, as in continuous integration (scripts/test.sh): the optimised build's
# rfscenario checks a scenario in a tenth of the processor time of the sanitizer build's. What
# such a test checks is what the tool prints; the sanitizers keep watching the code it runs
# through the in-process tests. tests/support/child_process.h (child::ToolProgram) makes the same
# choice for the tools that a test program starts.
set -e
tool="$1"
shift
if [ -n "${ZUN_GAME_PROGRAM:-}" ]; then
  other="$(dirname "$ZUN_GAME_PROGRAM")/$(basename "$tool")"
  if [ -x "$other" ]; then
    tool="$other"
  fi
fi
exec "$tool" "$@"
