# The passes of tools/run-tests: each opens with a header, runs to its end
# even when an earlier pass failed, and leaves one verdict; the last line
# sums them all up. Source it, then:
#   pass_header TEXT…               # a pass begins
#   run_pass NAME COMMAND…          # COMMAND's output shown and judged
#   skip_pass NAME REASON           # a pass that cannot run here, and why
#   ctest_pass BUILD_DIR ARGS…      # inside a pass: ctest there, then why each skipped test was skipped
#   print_verdicts                  # one line; returns 1 when any pass failed

PASS_VERDICTS=()
PASS_FAILED=0

pass_header() {
  printf '\n==== %s ====\n' "$*"
}

# ctest_pass BUILD_DIR ARGS…: ctest --test-dir BUILD_DIR ARGS, then one
# line "skipped NAME: REASON" per skipped test, the reason being what the
# test said last (GoogleTest's message after "Skipped", or a script's last
# line before its skip status), from CTest's log of the run.
ctest_pass() {
  local dir=$1 output status=0
  shift
  output=$(mktemp -t test-pass-ctest-XXXXXX.log)
  ctest --test-dir "$dir" "$@" 2>&1 | tee "$output" || status=${PIPESTATUS[0]}
  local name
  while read -r name; do
    printf 'skipped %s: %s\n' "$name" "$(skip_reason "$dir/Testing/Temporary/LastTest.log" "$name")"
  done < <(sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \(Skipped\)$/\1/p' "$output")
  rm -f "$output"
  return "$status"
}

# skip_reason LOG NAME: the reason test NAME gave in CTest's LOG.
skip_reason() {
  awk -v name="$2" '
    $0 ~ /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); current = $0; next }
    current != name { next }
    /^Output:$/ { getline; reading = 1; next }
    /^<end of output>$/ { reading = 0; next }
    !reading || /^[[:space:]]*$/ || /^\[  SKIPPED \]|^\[  PASSED  \]|^\[==========\]|^\[----------\]/ { next }
    after_skipped { reason = $0; after_skipped = 0; gtest = 1; next }
    / Skipped$/ { after_skipped = 1; next }
    !gtest { reason = $0 }
    END { print (reason == "" ? "no reason given" : reason) }
  ' "$1"
}

# The verdict of a pass whose output holds CTest's summary line, as
# "NAME 253/255 passed, 1 skipped (NAME: REASON), 1 FAILED (NAME)"; without
# one, how the command ended. CTest counts a skipped test as passed.
pass_verdict() {
  local name=$1 status=$2 log=$3 summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    local failed=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]} skipped reasons
    skipped=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log" || true)
    reasons=$(sed -n 's/^skipped //p' "$log" | paste -sd ';' | sed 's/;/; /g')
    local verdict="$name $((total - failed - skipped))/$total passed"
    [ "$skipped" -eq 0 ] || verdict+=", $skipped skipped (${reasons:-no reasons found})"
    if [ "$failed" -ne 0 ]; then
      verdict+=", $failed FAILED ($(failed_tests "$log"))"
    elif [ "$status" -ne 0 ]; then
      verdict+=", then FAILED (status $status)"
    fi
    echo "$verdict"
  elif [ "$status" -eq 0 ]; then
    echo "$name passed"
  else
    echo "$name FAILED (status $status, before its tests could run to the end)"
  fi
}

# failed_tests LOG: the names CTest's list of failed tests in LOG gives,
# "a, b", without their numbers and kinds of failure.
failed_tests() {
  awk '
    /^The following tests FAILED:$/ { listing = 1; next }
    listing && /^[[:space:]]+[0-9]+ - / {
      sub(/^[[:space:]]+[0-9]+ - /, ""); sub(/ \([^()]*\)$/, ""); print; next
    }
    { listing = 0 }
  ' "$1" | paste -sd ';' | sed 's/;/, /g'
}

# run_pass NAME COMMAND…: runs COMMAND with its output shown, and records
# its verdict.
run_pass() {
  local name=$1 log status=0
  shift
  log=$(mktemp -t test-pass-XXXXXX.log)
  "$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
  local verdict
  verdict=$(pass_verdict "$name" "$status" "$log")
  rm -f "$log"
  [ "$status" -eq 0 ] || PASS_FAILED=1
  PASS_VERDICTS+=("$verdict")
  echo "---- $verdict"
}

# skip_pass NAME REASON: a pass that this machine cannot run; it fails
# nothing, and its verdict says why.
skip_pass() {
  local verdict="$1 skipped ($2)"
  PASS_VERDICTS+=("$verdict")
  echo "---- $verdict"
}

print_verdicts() {
  local line="" verdict
  for verdict in "${PASS_VERDICTS[@]}"; do
    line+="$verdict · "
  done
  if [ "$PASS_FAILED" -eq 0 ]; then line+="all passed"; else line+="FAILED"; fi
  printf '\n%s\n' "$line"
  return "$PASS_FAILED"
}
