# The passes of tools/run-tests: each opens with a header, runs to its end
# even when an earlier pass failed, and leaves one verdict; the last line
# sums them all up. Source it, then:
#   pass_header TEXT…               # a pass begins
#   run_pass NAME COMMAND…          # COMMAND's output shown and judged
#   print_verdicts                  # one line; returns 1 when any pass failed

PASS_VERDICTS=()
PASS_FAILED=0

pass_header() {
  printf '\n==== %s ====\n' "$*"
}

# The verdict of a pass whose output holds CTest's summary line, as
# "NAME 254/255 passed, 1 FAILED"; without one, how the command ended.
pass_verdict() {
  local name=$1 status=$2 log=$3 summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    local failed=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
    local passed=$((total - failed))
    if [ "$failed" -eq 0 ] && [ "$status" -eq 0 ]; then
      echo "$name $passed/$total passed"
    elif [ "$failed" -eq 0 ]; then
      echo "$name $passed/$total passed, then FAILED (status $status)"
    else
      echo "$name $passed/$total passed, $failed FAILED"
    fi
  elif [ "$status" -eq 0 ]; then
    echo "$name passed"
  else
    echo "$name FAILED (status $status, before its tests could run to the end)"
  fi
}

# run_pass NAME COMMAND…: runs COMMAND with its output shown, and records
# its verdict.
run_pass() {
  local name=$1 log status=0
  shift
  log=$(mktemp /tmp/test-pass-XXXXXX.log)
  "$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
  local verdict
  verdict=$(pass_verdict "$name" "$status" "$log")
  rm -f "$log"
  [ "$status" -eq 0 ] || PASS_FAILED=1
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
