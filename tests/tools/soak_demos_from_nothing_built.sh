#!/usr/bin/env bash
# tools/soak-demos on a build directory that does not exist yet, as on a fresh
# clone: it must configure and build what it runs, keep make's progress to
# itself, and pass a soak of a few seconds. Lengths it cannot soak for are
# refused with one line and status 2, before anything is built. It leaves
# nothing in its TMPDIR: its logs stay in the build directory.
set -euo pipefail

source_dir=${1:?usage: soak_demos_from_nothing_built.sh SOURCE_DIR}
soak_seconds=3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for length in 0 x 10s -1 ''; do
  status=0
  "$source_dir/tools/soak-demos" --seconds "$length" --build-dir "$scratch/refused" >"$scratch/refused.out" 2>&1 || status=$?
  if [ "$status" -ne 2 ] || [ "$(wc -l <"$scratch/refused.out")" -ne 1 ] || [ -e "$scratch/refused" ]; then
    echo "soak_demos_from_nothing_built: soak-demos $length: status $status, not 2 with one line and no build:" >&2
    cat "$scratch/refused.out" >&2
    exit 1
  fi
done

status=0
mkdir "$scratch/tmp"
TMPDIR="$scratch/tmp" "$source_dir/tools/soak-demos" --seconds "$soak_seconds" --build-dir "$scratch/build" \
  >"$scratch/output" 2>&1 || status=$?
fail() {
  echo "soak_demos_from_nothing_built: $1; its output:" >&2
  cat "$scratch/output" >&2
  exit 1
}
[ "$status" -eq 0 ] || fail "soak-demos exited with status $status"
for run in tumblebox spiralgrove simulation; do
  grep -qx "soak-demos: $run passed" "$scratch/output" || fail "no line saying $run passed"
done
if grep -q -e 'Built target' -e 'Building CXX' "$scratch/output"; then fail "make's own lines were printed"; fi
left=$(ls -A "$scratch/tmp")
[ -z "$left" ] || fail "soak-demos left in its TMPDIR: $left"
[ -s "$scratch/build/soak-demos-logs/simulation-soak.log" ] || fail "no simulation soak log in the build directory"
echo "soak_demos_from_nothing_built: passed"
