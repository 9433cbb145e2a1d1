#!/usr/bin/env bash
# tools/lib/test-passes.sh, as tools/run-tests uses it: a pass with a failing
# test says so in its verdict, the passes after it still run, and the last
# line says FAILED with a non-zero status, naming the failed tests; skipped tests are counted apart
# from the passed ones, each with the reason it gave, and a pass skipped
# whole gives its reason and fails nothing. The passes are a tiny
# CTest project made here: one with its tests passing, one with a test
# failing; each has a script skipped by its status and a GoogleTest-like skip.
set -euo pipefail
source "$1/tools/lib/test-passes.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_project() {  # make_project DIR SECOND_TEST_COMMAND
  mkdir -p "$1"
  cat >"$1/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(fixture NONE)
enable_testing()
add_test(NAME first COMMAND true)
add_test(NAME second COMMAND $2)
add_test(NAME needs_root COMMAND sh -c "echo preparing; echo 'needs_root: a chroot needs root'; exit 77")
add_test(NAME gtest_like COMMAND sh -c "echo '[ RUN      ] A.B'; echo 'a_test.cpp:4: Skipped'; echo 'no display here'; echo '[  SKIPPED ] A.B (0 ms)'; echo '[  PASSED  ] 0 tests.'")
set_tests_properties(needs_root PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(gtest_like PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
CMAKE
  cmake -S "$1" -B "$1/build" >/dev/null
}
make_project "$work/good" true
make_project "$work/bad" false

failures=0
expect() {  # expect WHAT ACTUAL EXPECTED
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1: got '$2', expected '$3'"
    failures=$((failures + 1))
  fi
}

run_pass good ctest_pass "$work/good/build" >/dev/null
run_pass bad ctest_pass "$work/bad/build" >/dev/null
run_pass "not a ctest pass" false >/dev/null
run_pass last true >/dev/null
status=0
summary=$(print_verdicts) || status=$?

skips="2 skipped (needs_root: needs_root: a chroot needs root; gtest_like: no display here)"
expect "good pass" "${PASS_VERDICTS[0]}" "good 2/4 passed, $skips"
expect "failing test" "${PASS_VERDICTS[1]}" "bad 1/4 passed, $skips, 1 FAILED (second)"
expect "failing command" "${PASS_VERDICTS[2]}" "not a ctest pass FAILED (status 1, before its tests could run to the end)"
expect "pass after failures" "${PASS_VERDICTS[3]}" "last passed"
expect "summary" "$(printf '%s' "$summary" | tail -n 1)" \
  "good 2/4 passed, $skips · bad 1/4 passed, $skips, 1 FAILED (second) · not a ctest pass FAILED (status 1, before its tests could run to the end) · last passed · FAILED"
expect "status" "$status" 1

PASS_VERDICTS=(); PASS_FAILED=0
run_pass good ctest_pass "$work/good/build" -E '^(needs_root|gtest_like)$' >/dev/null
skip_pass elsewhere "nothing to run it on here" >/dev/null
status=0
summary=$(print_verdicts) || status=$?
expect "all passed" "$(printf '%s' "$summary" | tail -n 1)" \
  "good 2/2 passed · elsewhere skipped (nothing to run it on here) · all passed"
expect "status when all passed" "$status" 0

[ "$failures" -eq 0 ] && echo "test-passes: verdicts as expected"
exit "$failures"
