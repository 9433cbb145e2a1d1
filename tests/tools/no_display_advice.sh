#!/usr/bin/env bash
# The no-display advice taken as written on a fresh machine: tools/on-debian
# runs this in its new chroot, as the user with sudo, before the tests and
# their installs. tools/run-demo with no display says what to type; typed,
# that command installs what it needs, builds the demo and starts it under
# xvfb-run, where it runs until SIGTERM ends it with 0, and xvfb-run leaves
# nothing in the temporary directory.
#   no_display_advice.sh   (from the top of a checkout)
set -euo pipefail

demo=tumblebox
# A fresh machine installs the demos' packages and builds first: this
# bounds a hang, not a speed.
start_limit_s=1800
poll_s=2
# How long the demo runs its frame loop before SIGTERM ends it.
running_s=5
temp=${TMPDIR:-/tmp}

fail() { echo "no-display advice: $*" >&2; exit 1; }
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)

status=0
message=$("${no_display[@]}" tools/run-demo "$demo" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "tools/run-demo $demo with no display ended with $status, not 1: $message"
advised=${message##*with: }
[ "$advised" != "$message" ] || fail "the message names no command: $message"
echo "no-display advice: typing what tools/run-demo said: $advised"

log=$(mktemp "$temp/no-display-advice-XXXXXX.log")
leftovers_before=$(find "$temp" -maxdepth 1 -name 'xvfb-run.*' | wc -l)
program=$(pwd -P)/build/run/$demo
"${no_display[@]}" bash -c "$advised" >"$log" 2>&1 &
job=$!
stop() { kill -TERM "$job" 2>/dev/null || true; }

# The demo's process, once the launcher has become it.
program_pid() {
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$program" ] || continue
    pid=${exe#/proc/}
    echo "${pid%/exe}"
    return 0
  done
  return 1
}

pid="" waited=0
while [ -z "$pid" ]; do
  if ! kill -0 "$job" 2>/dev/null; then
    status=0
    wait "$job" || status=$?
    tail -n 30 "$log" >&2
    fail "the advised command ended with $status before the demo started"
  fi
  [ "$waited" -lt "$start_limit_s" ] || { stop; tail -n 30 "$log" >&2; fail "the demo had not started after $start_limit_s s"; }
  sleep "$poll_s"
  waited=$((waited + poll_s))
  pid=$(program_pid || true)
done
sleep "$running_s"
kill -0 "$pid" 2>/dev/null || { status=0; wait "$job" || status=$?; tail -n 30 "$log" >&2; fail "the demo ended on its own, the command with $status"; }
kill -TERM "$pid"
status=0
wait "$job" || status=$?
[ "$status" -eq 0 ] || { tail -n 30 "$log" >&2; fail "the advised command ended with $status after SIGTERM to the demo, not 0"; }
leftovers_after=$(find "$temp" -maxdepth 1 -name 'xvfb-run.*' | wc -l)
[ "$leftovers_after" -eq "$leftovers_before" ] || fail "xvfb-run left its directory in $temp"
rm -f "$log"
echo "no-display advice: the command started $demo under xvfb-run ${waited} s after it was typed; it ran ${running_s} s and ended with 0 on SIGTERM"
