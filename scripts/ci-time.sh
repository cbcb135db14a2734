#!/usr/bin/env bash
# Measures a cold continuous-integration run as a new machine sees it: clones the checkout's
# committed state (or the given revision) into a fresh folder, turns the compiler cache off, pins
# the run to the given number of cores and runs .ci/run there, printing the time of each stage.
#
#   bash scripts/ci-time.sh CORES [REVISION] [WORK_FOLDER]
#
# A stage starts at each line "test.sh: stage ..." of the run's output (older revisions, which
# print no such lines, are split at their Release compile and at the start of ctest). Beside the
# wall time of each stage it prints the processor time its commands took (from the run's
# "test.sh: cpu SECONDS" lines, where the revision prints them): on a shared machine the wall time
# includes waiting for other work. The whole log is kept as WORK_FOLDER/ci.log; the clone is left
# in WORK_FOLDER/src for a look afterwards.
set -euo pipefail
cores="${1:?usage: ci-time.sh CORES [REVISION] [WORK_FOLDER]}"
rev="${2:-HEAD}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${3:-$(mktemp -d "${TMPDIR:-/tmp}/zun-ci-time.XXXXXX")}"
total_cores="$(getconf _NPROCESSORS_ONLN)"
if [ "$cores" -gt "$total_cores" ]; then
  echo "ci-time: this machine has only $total_cores cores" >&2
  exit 2
fi

rm -rf "$work/src"
mkdir -p "$work"
git clone --quiet --no-local "$root" "$work/src"
git -C "$work/src" checkout --quiet "$rev"
echo "ci-time: $(git -C "$work/src" log -1 --format='%h %s') on $cores of $total_cores cores in $work"

# A revision that names its stages is split at those lines only.
staged=0
grep -q 'test.sh: stage' "$work/src/scripts/test.sh" && staged=1
export CCACHE_DISABLE=1
log="$work/ci.log"
start=$(date +%s)
stage="start"
stage_start=$start
declare -a stages=() walls=()
# The run's processor time at the start of each stage after the first, and at its end.
declare -a cpu_marks=(0)
finish_stage() {
  local now
  now=$(date +%s)
  stages+=("$stage")
  walls+=($((now - stage_start)))
  stage_start=$now
}
set +e
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$log"
  next=""
  case "$line" in
    "test.sh: cpu "*) cpu_marks+=("${line#test.sh: cpu }") ;;
    "test.sh: stage "*) next="${line#test.sh: stage }" ;;
  esac
  if [ "$staged" = 0 ]; then
    case "$line" in
      "install-deps:"*) next="install, configure and sanitizer build" ;;
      "test.sh: compiling every target in the Release"*) next="Release compile" ;;
      "Test project "*) [ "$stage" = "tests" ] || next="tests" ;;
    esac
  fi
  if [ -n "$next" ] && [ "$next" != "$stage" ]; then
    finish_stage
    stage="$next"
    echo "ci-time: $(( $(date +%s) - start )) s: $stage"
  fi
done < <(taskset -c "0-$((cores - 1))" bash "$work/src/.ci/run" 2>&1; echo "ci-time: exit status $?")
set -e
finish_stage
end=$(date +%s)
status="$(grep -o 'ci-time: exit status [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')"
echo
echo "ci-time: cold .ci/run on $cores cores, compiler cache off"
have_cpu=0
[ "${#cpu_marks[@]}" -eq $((${#stages[@]} + 1)) ] && have_cpu=1
for i in "${!stages[@]}"; do
  if [ "$have_cpu" = 1 ]; then
    printf '%-60s %6d s wall %7d s cpu\n' "${stages[$i]}" "${walls[$i]}" \
      $((cpu_marks[i + 1] - cpu_marks[i]))
  else
    printf '%-60s %6d s wall\n' "${stages[$i]}" "${walls[$i]}"
  fi
done
if [ "$have_cpu" = 1 ]; then
  printf '%-60s %6d s wall %7d s cpu (%d min wall)\n' "total" $((end - start)) \
    "${cpu_marks[${#cpu_marks[@]} - 1]}" $(((end - start + 59) / 60))
else
  printf '%-60s %6d s wall (%d min)\n' "total" $((end - start)) $(((end - start + 59) / 60))
fi
grep -E '^[0-9]+% tests passed|tests failed out of' "$log" | tail -1 || true
echo "ci-time: .ci/run exit status $status (log: $log)"
exit "$status"
