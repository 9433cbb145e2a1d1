#!/usr/bin/env bash
# Every script in tools/, CI's and the library builds answer --help with
# their usage and do nothing else:
# status 0, a first line starting "usage: ", nothing on standard error, and
# none of the commands a run would start (CMake, apt-get, sudo, …), which are
# replaced here by stubs that note being called. The scripts share one flag
# style: a build directory is always --build-dir DIR, never a bare word, so a
# usage names no positional BUILD_DIR, and arguments outside the style are
# refused with status 2, a message, and nothing started.
set -euo pipefail

source_dir=${1:?usage: script_help_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/stubs"
for command in cmake ctest make apt-get apt-cache sudo dpkg-query dpkg-deb debootstrap chroot git Xvfb xvfb-run clang; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$command" "$work/started" >"$work/stubs/$command"
  chmod +x "$work/stubs/$command"
done

failures=0
fail() {
  echo "FAILED: $1: $2"
  sed 's/^/  | /' "$work/out" "$work/err" "$work/started" 2>/dev/null
  failures=$((failures + 1))
}
checked=0
for script in "$source_dir"/tools/* "$source_dir"/.ci/run "$source_dir"/web/build-libraries \
              "$source_dir"/windows/build-libraries; do
  [ -f "$script" ] && [ -x "$script" ] || continue
  rm -f "$work/started"
  status=0
  PATH="$work/stubs:$PATH" "$script" --help >"$work/out" 2>"$work/err" </dev/null || status=$?
  name=$(basename "$script")
  checked=$((checked + 1))
  if [ "$status" -ne 0 ]; then fail "$name --help" "status $status, not 0"
  elif ! head -n 1 "$work/out" | grep -q '^usage: '; then fail "$name --help" "no usage line first"
  elif [ -s "$work/err" ]; then fail "$name --help" "wrote to standard error"
  elif [ -e "$work/started" ]; then fail "$name --help" "started $(head -n 1 "$work/started")"
  elif grep -q 'BUILD_DIR' "$work/out"; then fail "$name --help" "names a positional BUILD_DIR, not --build-dir DIR"
  fi
done

# Each row: a script and arguments it must refuse.
refused=(
  "run-benchmarks build-bench"        # a bare build directory
  "run-benchmarks --build-dir"        # the flag without its directory
  "run-benchmarks --passes 0"
  "run-benchmarks --rounds many"
  "fetch-sdl12-compat build"
  "fetch-sdl12-compat --build-dir"
  "make-pictures build-bench"
  "soak-demos build"
  "fuzz-model 90"                     # the seconds without --seconds
  "../.ci/run --fast"                 # CI takes no arguments
)
for row in "${refused[@]}"; do
  read -r -a words <<<"$row"
  rm -f "$work/started"
  status=0
  (cd "$work" && PATH="$work/stubs:$PATH" "$source_dir/tools/${words[0]}" "${words[@]:1}" \
    >"$work/out" 2>"$work/err" </dev/null) || status=$?
  if [ "$status" -ne 2 ]; then fail "$row" "status $status, not 2"
  elif ! [ -s "$work/err" ]; then fail "$row" "no message on standard error"
  elif [ -e "$work/started" ]; then fail "$row" "started $(head -n 1 "$work/started")"
  fi
done
[ "$checked" -gt 0 ] || { echo "FAILED: no scripts found in $source_dir/tools"; exit 1; }
[ "$failures" -eq 0 ] && echo "script_help: every script's --help printed its usage and started nothing," \
  "and ${#refused[@]} arguments outside the flag style were refused"
exit "$failures"
