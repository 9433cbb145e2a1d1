#!/bin/sh
# Runs leak_fixture with one kind of leak and checks how it ended: with the
# expected status, and, where SDL 2 loaded libdbus, with libdbus's own leak
# hidden by its suppression rather than never made.
#   leak_check.sh FIXTURE KIND STATUS
fixture=${1:?usage: leak_check.sh FIXTURE KIND STATUS}
kind=${2:?usage: leak_check.sh FIXTURE KIND STATUS}
expected=${3:?usage: leak_check.sh FIXTURE KIND STATUS}
exit_skipped=77

output=$(LSAN_OPTIONS="${LSAN_OPTIONS:-}:print_suppressions=1" "$fixture" "$kind" 2>&1)
status=$?
printf '%s\n' "$output"
echo "leak_fixture $kind ended with $status"
[ "$status" -eq "$exit_skipped" ] && exit "$exit_skipped"
[ "$status" -eq "$expected" ] || exit 1
if printf '%s\n' "$output" | grep -q '^leak_fixture: SDL 2 loaded libdbus'; then
  printf '%s\n' "$output" | grep -qE '_dbus_(string_lengthen|read)$' ||
    { echo "leak_check: SDL 2 loaded libdbus, but its leak's suppression was not used"; exit 1; }
fi
exit 0
