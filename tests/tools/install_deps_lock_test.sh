#!/usr/bin/env bash
# tools/install-deps while another package manager holds apt's lock: it
# says who holds it, waits, and installs once the lock is let go; held past
# its wait, it gives up with status 1 and says so. apt-get, apt-cache,
# dpkg-query and sudo are stand-ins made here, first on PATH: apt-get is
# refused the lock a given number of times, as apt-get is while another
# holds it, and records each call.
#   install_deps_lock_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$STUB_DIR/calls"
case "$*" in *" -s "*) echo "Inst xvfb (2:21.1.7 Debian:12)"; exit 0 ;; esac
refused=$(cat "$STUB_DIR/refusals")
if [ "$refused" -gt 0 ]; then
  echo $((refused - 1)) >"$STUB_DIR/refusals"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 812 (unattended-upgr)"
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?"
  exit 100
fi
exit 0
STUB
printf '#!/bin/sh\necho "  Candidate: (none)"\n' >"$work/bin/apt-cache"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

failures=0
not() { ! "$@"; }
check() {  # check WHAT CONDITION…
  local what=$1
  shift
  if ! "$@"; then
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

# run_install REFUSALS WAIT_S: install-deps xvfb with apt-get refused the
# lock REFUSALS times; sets output and status.
run_install() {
  echo "$1" >"$work/refusals"
  : >"$work/calls"
  status=0
  output=$(PATH="$work/bin:$PATH" STUB_DIR="$work" TMPDIR="$work" INSTALL_DEPS_LOCK_POLL_S=0 INSTALL_DEPS_LOCK_WAIT_S="$2" \
    "$source_dir/tools/install-deps" xvfb 2>&1) || status=$?
}

# Refused three times: the update waits, then the install.
run_install 3 300
check "a lock let go: status 0, not $status ($output)" [ "$status" -eq 0 ]
check "a lock let go: it says who holds it ($output)" grep -q 'process 812 (unattended-upgr) holds the package lock' <<<"$output"
check "a lock let go: it says so once ($output)" [ "$(grep -c 'holds the package lock' <<<"$output")" -eq 1 ]
check "a lock let go: apt-get update until it got the lock" [ "$(grep -c '^update' "$work/calls")" -eq 4 ]
check "a lock let go: then the install" grep -q '^install -y' "$work/calls"

# Never let go within the wait: status 1, and the reason.
run_install 1000 0
check "a lock held on: status 1, not $status" [ "$status" -eq 1 ]
check "a lock held on: it says it gave up ($output)" grep -q 'still holds the package lock' <<<"$output"
check "a lock held on: nothing installed" not grep -q '^install' "$work/calls"

[ "$failures" -eq 0 ] && echo "install-deps waits for the package lock, and gives up saying so"
[ "$failures" -eq 0 ]
