#!/usr/bin/env bash
# Measures the processor time of each process a test run starts, to see which tests cost the
# test stage most (on a CI machine of two cores every CPU-second of the stage is half a second of
# its time, whatever the wall time of one test on a wide machine):
#
#   bash scripts/test-cpu.sh BUILD_FOLDER OUTPUT_FILE [ctest arguments...]
#
# Runs ctest in BUILD_FOLDER with a small preloaded library whose destructor appends, at each
# process's normal exit, "OWN<TAB>CHILDREN<TAB>PID<TAB>COMMAND LINE" to OUTPUT_FILE: the user and
# system seconds of the process itself and of the children it waited for. A process killed by a
# signal or ended by _exit leaves no line (a play's game usually), but its time is in its
# parent's CHILDREN. A grouped test program's run of a group is one process
# (tests/support/test_batch.cpp), so a line is a group, a program run by a test (the game, a
# tool, Xvfb) or a test run alone. At the end it prints the run's whole processor time and the
# costliest lines by OWN (a test's runner, zun_test_batch, has its group's process as a child). The test environment is the caller's (scripts/test.sh sets the sanitizers'
# options and ZUN_GAME_PROGRAM); the library itself is not instrumented and starts no thread.
set -euo pipefail
build="${1:?usage: test-cpu.sh BUILD_FOLDER OUTPUT_FILE [ctest arguments...]}"
output="${2:?usage: test-cpu.sh BUILD_FOLDER OUTPUT_FILE [ctest arguments...]}"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/cpu.c" <<'SOURCE'
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>
static void zun_report_cpu(void) __attribute__((destructor));
static void zun_report_cpu(void) {
  const char* log = getenv("ZUN_TEST_CPU_LOG");
  if (log == NULL) return;
  struct rusage usage;
  struct rusage children;
  if (getrusage(RUSAGE_SELF, &usage) != 0 || getrusage(RUSAGE_CHILDREN, &children) != 0) return;
  char command[1024];
  ssize_t length = 0;
  int in = open("/proc/self/cmdline", O_RDONLY);
  if (in >= 0) {
    length = read(in, command, sizeof command - 1);
    close(in);
  }
  if (length < 0) length = 0;
  for (ssize_t i = 0; i < length; ++i) {
    if (command[i] == '\0' || command[i] == '\t' || command[i] == '\n') command[i] = ' ';
  }
  command[length] = '\0';
  double own = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
               usage.ru_stime.tv_usec / 1e6;
  double waited = children.ru_utime.tv_sec + children.ru_utime.tv_usec / 1e6 +
                  children.ru_stime.tv_sec + children.ru_stime.tv_usec / 1e6;
  char line[1200];
  int size = snprintf(line, sizeof line, "%.3f\t%.3f\t%d\t%s\n", own, waited, (int)getpid(),
                      command);
  if (size <= 0) return;
  if (size >= (int)sizeof line) size = (int)sizeof line - 1;
  int out = open(log, O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (out < 0) return;
  ssize_t written = write(out, line, (size_t)size);
  (void)written;
  close(out);
}
SOURCE
cc -O2 -shared -fPIC -o "$work/libzuncpu.so" "$work/cpu.c"
output="$(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
: >"$output"
status=0
# The whole run's processor time: ctest's and that of everything it waited for, through the
# processes that waited for theirs.
(
  ZUN_TEST_CPU_LOG="$output" LD_PRELOAD="$work/libzuncpu.so${LD_PRELOAD:+:$LD_PRELOAD}" \
    ctest --test-dir "$build" "$@"
) || status=$?
# The builtin runs in this shell (in a pipeline it would run in a subshell and count only its own).
times >"$work/times"
awk 'NR == 2 {
  total = 0
  for (i = 1; i <= 2; i++) { split($i, part, "m"); sub("s", "", part[2]); total += part[1] * 60 + part[2] }
  printf "test-cpu: the run took %.0f CPU-seconds\n", total
}' "$work/times"
# awk reads to the end (head would end the pipe early and fail the script under pipefail).
sort -t$'\t' -k1,1 -rn "$output" |
  awk -F'\t' 'NR <= 25 { printf "%8.1f (children %.1f)  %s\n", $1, $2, substr($4, 1, 150) }'
exit "$status"
