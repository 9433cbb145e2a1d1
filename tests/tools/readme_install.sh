#!/usr/bin/env bash
# The README's Install commands taken as written on a fresh machine:
# tools/on-debian runs this in its new chroot, as the user with sudo, before
# the tests. Each line of the README's Install block is typed as it stands;
# then the installed commands must answer from the user's PATH, and the
# removal docs/install.md gives, typed as written, must leave none of the
# installed files behind.
#   readme_install.sh   (from the top of a checkout)
set -euo pipefail

fail() { echo "README install: $*" >&2; exit 1; }

# block FILE HEADING: the lines of the first sh block under "## HEADING".
block() {
  awk -v heading="## $2" '
    $0 == heading { under = 1; next }
    under && /^## / { exit }
    under && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' "$1"
}

# type_lines WHAT: each line of standard input run as typed, in order, with
# yes to every question, as a user answers apt-get's "Do you want to
# continue?".
type_lines() {
  local what=$1 line log
  log=$(mktemp "${TMPDIR:-/tmp}/readme-install-XXXXXX.log")
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    echo "README install: typing $line"
    bash -c "$line" < <(yes) >"$log" 2>&1 || { tail -n 30 "$log" >&2; rm -f "$log"; fail "$what: '$line' failed"; }
  done
  rm -f "$log"
}

install_lines=$(block README.md Install)
[ -n "$install_lines" ] || fail "README.md has no sh block under its Install heading"
type_lines install <<<"$install_lines"

# Both ways of installing put the launchers in /usr/games, on a user's PATH.
for demo in tumblebox spiralgrove; do
  found=$(command -v "$demo") || fail "$demo is not on the PATH ($PATH) after the install"
  [ "$found" = "/usr/games/$demo" ] || fail "$demo was found at $found, not /usr/games/$demo"
  "$demo" --version >/dev/null || fail "$demo --version ended with $?"
done
dpkg-query -W -f '${Status}\n' demos3d | grep -q 'install ok installed' || fail "the package demos3d is not installed"
installed_files=$(cat build/install_manifest.txt)

# The removal: the package, then what cmake --install put in place.
purge=$(grep -o '`sudo apt-get purge [a-z0-9]*`' docs/install.md | head -n 1 | tr -d '`')
[ -n "$purge" ] || fail "docs/install.md names no apt-get purge command"
type_lines removal <<<"$purge"
removal_lines=$(block docs/install.md "Removing it")
[ -n "$removal_lines" ] || fail "docs/install.md has no sh block under its Removing it heading"
type_lines removal <<<"$removal_lines"
while IFS= read -r file; do
  [ ! -e "$file" ] || fail "$file is still there after the documented removal"
done <<<"$installed_files"
for directory in /usr/lib/games/demos3d /usr/share/games/demos3d /usr/share/doc/demos3d; do
  [ ! -e "$directory" ] || fail "$directory is still there after the documented removal"
done
echo "README install: the Install commands, typed as written, installed both demos on the PATH; the documented removal left none of their $(wc -l <<<"$installed_files") files"
