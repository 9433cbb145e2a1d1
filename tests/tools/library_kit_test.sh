#!/usr/bin/env bash
# tools/lib/library_kit.sh against a stub mirror: apt-get, apt-cache and
# dpkg-source replaced by stubs that serve a table of "SUITE PACKAGE VERSION
# HOW" lines (HOW: dsc, the whole package; orig, its upstream tarball alone;
# listed, named in the lists but gone from the pool) for the suites the
# private lists name. Each case checks which version is unpacked, what is
# said, and which lists are read: the release's own version first, another
# suite's of the same upstream, then of the same major version, a failure
# naming what cannot be had, and the classic SDL 1.2 from the release's own
# lists without reading them again where it has it.
set -euo pipefail

repo=${1:?usage: library_kit_test.sh SOURCE_DIR}
kit=$repo/tools/lib/library_kit.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/stubs"

# The stubs read the mirror's table and write each call to $STUB_CALLS.
cat >"$work/stubs/apt-stub-common" <<'STUB'
parts= lists= args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -o) case "$2" in
          Dir::Etc::SourceParts=*) parts=${2#*=} ;;
          Dir::State::Lists=*) lists=${2#*=} ;;
        esac
        shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
# The table's lines for the suites the lists name.
served() {
  local suites
  suites=$(for file in "$parts"/*; do
             [ -f "$file" ] || continue
             sed -n 's/^Suites://p' "$file" | tr ' ' '\n'
             awk '$1 == "deb-src" { print ($2 ~ /^\[/) ? $4 : $3 }' "$file"
           done | grep -v '^$' || true)
  awk 'NR == FNR { named[$1] = 1; next } $1 in named' <(echo "$suites") "$STUB_MIRROR"
}
echo "$(basename "$0") ${args[*]} [${parts#"$STUB_ROOT"/}]" >>"$STUB_CALLS"
STUB

cat >"$work/stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
set -eu
source "$(dirname "$0")/apt-stub-common"
case "${args[0]}" in
  update) mkdir -p "$lists"; touch "$lists/mirror.test_Sources"; exit 0 ;;
  source) ;;
  *) echo "E: Invalid operation ${args[0]}"; exit 100 ;;
esac
wanted=${args[2]}
case "$wanted" in
  *=*) package=${wanted%%=*}; line=$(served | awk -v p="$package" -v v="${wanted#*=}" '$2 == p && $3 == v' | head -n 1) ;;
  */*) package=${wanted%%/*}; line=$(served | awk -v p="$package" -v s="${wanted#*/}" '$1 == s && $2 == p' | sort -k3,3V | tail -n 1) ;;
  *) package=$wanted; line=$(served | awk -v p="$package" '$2 == p' | sort -k3,3V | tail -n 1) ;;
esac
if [ -z "$line" ]; then echo "E: Unable to find a source package for $wanted"; exit 100; fi
read -r suite package version how <<<"$line"
file_version=${version#*:}
upstream=${file_version%-*}
pool=http://mirror.test/debian/pool/main/$package
if [ "$how" = listed ]; then
  echo "Err:1 $pool ${package}_$file_version.dsc"
  echo "E: Failed to fetch $pool/${package}_$file_version.dsc  404  Not Found"
  exit 100
fi
mkdir -p "$STUB_ROOT/tarball/$package-$upstream"
echo "$version" >"$STUB_ROOT/tarball/$package-$upstream/VERSION"
tar -czf "${package}_$upstream.orig.tar.gz" -C "$STUB_ROOT/tarball" "$package-$upstream"
rm -rf "$STUB_ROOT/tarball"
echo "Get:1 http://mirror.test/debian $suite/main $package $version (tar) [1 B]"
if [ "$how" = orig ]; then
  echo "E: Failed to fetch $pool/${package}_$file_version.dsc  404  Not Found"
  exit 100
fi
printf 'Source: %s\nVersion: %s\n' "$package" "$version" >"${package}_$file_version.dsc"
echo "Get:2 http://mirror.test/debian $suite/main $package $version (dsc) [1 B]"
STUB

# apt-cache showsrc, as the real one, says nothing and succeeds for a
# package no list names.
cat >"$work/stubs/apt-cache" <<'STUB'
#!/usr/bin/env bash
set -eu
source "$(dirname "$0")/apt-stub-common"
[ "${args[0]}" = showsrc ] || { echo "E: Invalid operation ${args[0]}"; exit 100; }
served | awk -v p="${args[${#args[@]}-1]}" '$2 == p { printf "Package: %s\nVersion: %s\n\n", $2, $3 }'
STUB

cat >"$work/stubs/dpkg-source" <<'STUB'
#!/usr/bin/env bash
set -eu
dsc=${*: -1}
package=$(sed -n 's/^Source: //p' "$dsc")
version=$(sed -n 's/^Version: //p' "$dsc")
upstream=${version#*:}
upstream=${upstream%-*}
tar -xzf "${package}_$upstream.orig.tar.gz"
STUB
chmod +x "$work/stubs/apt-get" "$work/stubs/apt-cache" "$work/stubs/dpkg-source"

failures=0
checked=0
fail() {
  echo "FAILED: $1: $2"
  sed 's/^/  | /' "$work/out" "$work/err" "$work/calls" 2>/dev/null
  failures=$((failures + 1))
}

# kit_case NAME RELEASE MIRROR COMMANDS: COMMANDS run after the kit has
# started in a new DIR, in build-libraries' shell, whose private lists name
# RELEASE's suites and have been read once; MIRROR is the table. source_dir
# runs in $(…), as the scripts call it.
kit_case() {
  local name=$1 release=$2 mirror=$3 commands=$4 root
  root=$(mktemp -d "$work/case-XXXXXX")
  printf '%s\n' "$mirror" >"$root/mirror"
  mkdir -p "$root/dir/apt/parts" "$root/dir/apt/lists"
  touch "$root/dir/apt/lists/mirror.test_Sources"
  printf 'Types: deb-src\nURIs: http://mirror.test/debian\nSuites: %s %s-updates\nComponents: main\n\n' \
    "$release" "$release" >"$root/dir/apt/parts/debian.sources"
  printf 'Types: deb-src\nURIs: http://mirror.test/debian-security\nSuites: %s-security\nComponents: main\n' \
    "$release" >>"$root/dir/apt/parts/debian.sources"
  : >"$root/calls"
  status=0
  PATH="$work/stubs:$PATH" STUB_MIRROR="$root/mirror" STUB_CALLS="$root/calls" STUB_ROOT="$root/dir/apt" \
    bash -c 'set -euo pipefail; source "$1"; library_kit_start "$2" 1 "the test build"; eval "$3"' \
    build-libraries "$kit" "$root/dir" "$commands" >"$work/out" 2>"$work/err" </dev/null || status=$?
  cp "$root/calls" "$work/calls"
  case_name=$name case_root=$root
  checked=$((checked + 1))
}
expect_status() { [ "$status" -eq "$1" ] || fail "$case_name" "status $status, not $1"; }
expect_out() { grep -qE "$1" "$work/out" || fail "$case_name" "standard output lacks /$1/"; }
expect_said() { grep -qF -- "$1" "$work/err" || fail "$case_name" "never said: $1"; }
expect_calls() {
  local count
  count=$(grep -cE "$1" "$work/calls" || true)
  [ "$count" -eq "$2" ] || fail "$case_name" "$count calls matching /$1/, not $2"
}

kit_case "the release's own version" bookworm \
  "bookworm zlib 1:1.2.13.dfsg-1 dsc
unstable zlib 1:1.3-1 dsc" 'found=$(source_dir zlib); echo "$found"'
expect_status 0
expect_out '/sources/zlib-1\.2\.13\.dfsg$'
expect_said "build-libraries: fetched zlib 1:1.2.13.dfsg-1 (bookworm/main)"
expect_calls 'other-suites' 0

kit_case "another suite's version of the same upstream, before a newer one" bookworm \
  "bookworm libpng1.6 1.6.59-1 listed
unstable libpng1.6 1.6.60-1 dsc
testing libpng1.6 1.6.59-2 dsc" 'found=$(source_dir libpng1.6); echo "$found"'
expect_status 0
expect_out '/sources/libpng1\.6-1\.6\.59$'
expect_said "the mirror has no libpng1.6 1.6.59-1; fetched 1.6.59-2, the same upstream 1.6.59"
expect_calls '^apt-get update \[other-suites/parts\]' 1

kit_case "the newest of the same major version, as an upstream tarball" bookworm \
  "bookworm pugixml 1.16-1 listed
stable pugixml 1.14-1 orig
unstable pugixml 2.0-1 dsc" 'found=$(source_dir pugixml); echo "$found"'
expect_status 0
expect_out '/sources/pugixml-1\.14$'
expect_said "building 1.14-1, the newest pugixml 1.x it serves, for the test build alone"
expect_said "the mirror has no .dsc of pugixml; unpacking its upstream tarball pugixml_1.14.orig.tar.gz"

kit_case "no version of the same major anywhere" bookworm \
  "bookworm foo 2.0-1 listed
unstable foo 3.0-1 dsc" 'found=$(source_dir foo); echo "$found"'
expect_status 1
expect_said "build-libraries: the source package foo 2.0 cannot be had: the mirror lacks the release's 2.0-1 and serves no other foo 2.x in any suite (unstable testing stable)"

kit_case "a package no list names" bookworm "bookworm zlib 1:1.2.13.dfsg-1 dsc" 'found=$(source_dir bar); echo "$found"'
expect_status 1
expect_said "build-libraries: the release's source lists have no package bar"

# classic_sdl_case NAME RELEASE: the Windows build's SDL 1.2, fetched from
# a mirror whose bookworm has it and whose trixie has sdl12-compat alone.
classic_sdl_case() {
  kit_case "$1" "$2" "bookworm libsdl1.2 1.2.15+dfsg2-8 dsc
trixie sdl12-compat 1.2.68-2 dsc" 'source_lists_with libsdl1.2 bookworm; found=$(source_dir libsdl1.2); echo "$found"'
  expect_status 0
  expect_out '/sources/libsdl1\.2-1\.2\.15\+dfsg2$'
  expect_said "fetched libsdl1.2 1.2.15+dfsg2-8 (bookworm/main)"
}

classic_sdl_case "the classic SDL 1.2 of a release that has it" bookworm
expect_said "libsdl1.2 1.2.15+dfsg2-8 is in this release's own source lists"
expect_calls ' update ' 0
! ls "$case_root"/dir/apt/parts/libsdl1.2-* >/dev/null 2>&1 ||
  fail "$case_name" "a list was added for a package the release has"

classic_sdl_case "the classic SDL 1.2 of a release that no longer has it" trixie
expect_said "this release has no source package libsdl1.2; adding bookworm's source lists from http://mirror.test/debian"
expect_calls '^apt-get update \[parts\]' 1

kit_case "a CMake library that fails" bookworm "" \
  'toolchain_cmake=(sh -c "echo the configure step broke; exit 1" sh); cmake_library demo "$dir"'
expect_status 1
expect_said "the configure step broke"
expect_said "build-libraries: demo failed; its log is "

if command -v cc >/dev/null && command -v ar >/dev/null; then
  kit_case "an archive of C files" bookworm "" \
    'mkdir -p "$dir/src"; echo "int one(void) { return 1; }" >"$dir/src/one.c"
     echo "int two(void) { return 2; }" >"$dir/src/two.c"
     toolchain_cc=cc toolchain_ar=ar; archive_library demo "$dir/src" one.c two.c; ar t "$prefix/lib/libdemo.a"'
  expect_status 0
  expect_out '^one\.o$'
  expect_out '^two\.o$'
fi

if [ "$failures" -ne 0 ]; then
  echo "library kit: $failures of the checks failed"
  exit 1
fi
echo "library kit: all $checked cases as expected"
