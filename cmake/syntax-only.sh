#!/bin/sh
# Compiler launcher of the optimised compile check (ZUN_TEST_LINK=OFF): the tests' own code is
# compiled without optimisation in every configuration and linked and run only in the sanitizer
# build, so their optimised check needs only the compiler's front end (every diagnostic of the
# language, the warnings as errors, the templates instantiated) and no code. The compiler runs
# with -fsyntax-only; it still writes the dependency file, and the object file the build expects
# is left empty, so that the build knows the unit is checked.
set -e
output=""
previous=""
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then
    output="$argument"
  fi
  previous="$argument"
done
"$@" -fsyntax-only
if [ -n "$output" ]; then
  : >"$output"
fi
