# The README's Install commands taken as written on a fresh machine:
# tools/on-debian runs this in its new chroot, as the user with sudo, before
# the tests. The README's Install section has three sh blocks: the build,
# then two ways to install it, the package or straight under a prefix. Each
# line is typed as it stands: the build, the package, and its removal as
# docs/install.md gives it; then the prefix install and its removal. After
# each install both commands must answer from the user's PATH, and after
# each removal none of the installed files may be left.
#   readme_install.sh   (from the top of a checkout)
set -euo pipefail

fail() { echo "README install: $*" >&2; exit 1; }

# block FILE HEADING N: the lines of the Nth sh block under "## HEADING".
block() {
  awk -v heading="## $2" -v wanted="$3" '
    $0 == heading { under = 1; next }
    under && /^## / { exit }
    under && /^```sh$/ { count++; inside = (count == wanted); next }
    inside && /^```$/ { exit }
    inside { print }' "$1"
}

# type_block WHAT FILE HEADING N: each line of that block run as typed, in
# order, with yes to every question, as a user answers apt-get's "Do you
# want to continue?".
type_block() {
  local what=$1 lines line log
  lines=$(block "$2" "$3" "$4")
  [ -n "$lines" ] || fail "$2 has no sh block $4 under its heading $3"
  log=$(mktemp "${TMPDIR:-/tmp}/readme-install-XXXXXX.log")
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    echo "README install: $what: typing $line"
    bash -c "$line" < <(yes) >"$log" 2>&1 || { tail -n 30 "$log" >&2; rm -f "$log"; fail "$what: '$line' failed"; }
  done <<<"$lines"
  rm -f "$log"
}

# Both ways of installing put the launchers in /usr/games, on a user's PATH.
expect_installed() {
  local demo found
  for demo in tumblebox spiralgrove; do
    found=$(command -v "$demo") || fail "$1: $demo is not on the PATH ($PATH)"
    [ "$found" = "/usr/games/$demo" ] || fail "$1: $demo was found at $found, not /usr/games/$demo"
    "$demo" --version >/dev/null || fail "$1: $demo --version ended with $?"
  done
}

# expect_gone WHAT PATH…: none of the PATHs is there any more.
expect_gone() {
  local what=$1 path
  shift
  for path in "$@"; do
    [ ! -e "$path" ] || fail "$what: $path is still there"
  done
}

package_directories=(/usr/lib/games/demos3d /usr/share/games/demos3d /usr/share/doc/demos3d)

type_block build README.md Install 1

type_block package README.md Install 2
expect_installed "the package"
dpkg-query -W -f '${Status}\n' demos3d | grep -q 'install ok installed' || fail "the package demos3d is not installed"
purge=$(grep -o '`sudo apt-get purge [a-z0-9]*`' docs/install.md | head -n 1 | tr -d '`')
[ -n "$purge" ] || fail "docs/install.md names no apt-get purge command"
echo "README install: package removal: typing $purge"
bash -c "$purge" < <(yes) >/dev/null 2>&1 || fail "package removal: '$purge' failed"
expect_gone "after $purge" /usr/games/tumblebox /usr/games/spiralgrove "${package_directories[@]}"

type_block "prefix install" README.md Install 3
expect_installed "the prefix install"
mapfile -t installed_files <build/install_manifest.txt
type_block "prefix removal" docs/install.md "Removing it" 1
expect_gone "after the documented removal" "${installed_files[@]}" "${package_directories[@]}"
echo "README install: the package and the prefix install, each typed as written, put both demos on the PATH;" \
  "the documented removals left none of their files (${#installed_files[@]} in the prefix install)"
