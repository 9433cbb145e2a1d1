#!/bin/sh
# Runs leak_fixture with one kind of leak and checks how it ended: with the
# expected status. Where SDL 2 loaded libdbus, it says whether libdbus made
# its leak, hidden by its suppression, or made none: libdbus loses its
# string only on its way to start a session bus, which it attempts only
# where it finds a machine id (a desktop's D-Bus installs one; a server or
# a container may have none). Either way a leak of ours still fails: the
# callback case leaks from inside libdbus, and the status decides.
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
  if printf '%s\n' "$output" | grep -qE '_dbus_(string_lengthen|read)$'; then
    echo "leak_check: libdbus made its leak, and its suppression hid it"
  else
    echo "leak_check: libdbus made no leak here (with no machine id, as on a server, it starts no session bus), so its suppression was not needed"
  fi
fi
exit 0
