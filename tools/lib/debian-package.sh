# The package task of tools/on-debian, in a fresh chroot made by
# debian-chroot.sh: HEAD's files exported, build-essential and what apt-get
# build-dep brings for debian/control installed, and nothing else; the
# source package and its binaries built with dpkg-buildpackage as an
# ordinary user; then lintian on the .changes (the .dsc, the .debs and the
# .buildinfo it lists) and autopkgtest's tests, with the null runner inside
# the same chroot. Each step says how long it took.
#
#   debian_package_build_and_check   # after debian_chroot_create; status 0 when all passed
# Set by the caller: suite, and installed_packages (a count of the chroot's packages).

DEBIAN_PACKAGE_BUILDER=builder
DEBIAN_PACKAGE_LOGS=""

# debian_package_step WHAT LOG COMMAND…: COMMAND with its output in LOG,
# shown in its last lines when it fails; says what was done and in how long.
debian_package_step() {
  local what=$1 log=$2 step_started=$SECONDS status=0
  shift 2
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "on-debian: $what FAILED (status $status) after $((SECONDS - step_started)) s" >&2
    return "$status"
  fi
  echo "on-debian: $what: $((SECONDS - step_started)) s" >&2
}

# debian_package_lintian CHANGES: lintian as the builder, every tag shown;
# fails on any error or warning, and when lintian itself fails.
debian_package_lintian() {
  local changes=$1 report refused lintian_status=0
  report=$(debian_chroot_run_as "$DEBIAN_PACKAGE_BUILDER" \
    lintian --pedantic --display-info --tag-display-limit 0 "$changes" 2>&1) || lintian_status=$?
  printf '%s\n' "${report:-lintian: no tag}"
  # Tag lines read "E: package: tag [...]"; an "N:" line is an explanation.
  refused=$(grep -E '^(E|W): ' <<<"$report" || true)
  if [ -n "$refused" ]; then
    echo "lintian found errors or warnings:"
    printf '%s\n' "$refused"
    return 1
  fi
  [ "$lintian_status" -eq 0 ] || { echo "lintian failed (status $lintian_status)"; return 1; }
}

debian_package_build_and_check() {
  local home=/home/$DEBIAN_PACKAGE_BUILDER
  local source=$home/demos3d logs
  logs=$(mktemp -d "$DEBIAN_CHROOT.logs-XXXXXX")
  DEBIAN_PACKAGE_LOGS=$logs
  # The logs go with the chroot, however the run ends.
  trap 'rm -rf "$DEBIAN_PACKAGE_LOGS"; debian_chroot_remove' EXIT
  trap 'rm -rf "$DEBIAN_PACKAGE_LOGS"; debian_chroot_remove; exit 130' INT
  trap 'rm -rf "$DEBIAN_PACKAGE_LOGS"; debian_chroot_remove; exit 143' TERM HUP
  local version changes
  version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' debian/changelog)
  changes=$home/demos3d_${version}_$(dpkg --print-architecture).changes

  debian_package_step "build-essential installed" "$logs/essential.log" \
    debian_chroot_install build-essential || return 1
  debian_chroot_add_plain_user "$DEBIAN_PACKAGE_BUILDER" >&2 || return 1
  echo "on-debian: HEAD ($(git rev-parse --short HEAD)) exported into $source" >&2
  debian_chroot_export_head "$source"
  debian_chroot_run chown -R "$DEBIAN_PACKAGE_BUILDER:" "$source"
  debian_package_step "apt-get build-dep for debian/control" "$logs/build-dep.log" \
    debian_chroot_run bash -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq "$0"' \
    "$source" || return 1
  echo "on-debian: the build chroot holds $(installed_packages) packages, against $base_packages for the base system" >&2

  debian_package_step "dpkg-buildpackage -us -uc as $DEBIAN_PACKAGE_BUILDER, $(nproc) jobs" "$logs/build.log" \
    debian_chroot_run_as "$DEBIAN_PACKAGE_BUILDER" bash -c 'cd "$0" && dpkg-buildpackage -us -uc -j"$(nproc)"' \
    "$source" || return 1
  grep -E '^[0-9]+% tests passed' "$logs/build.log" | sed 's/^/on-debian: dh_auto_test: /' >&2
  debian_chroot_run_as "$DEBIAN_PACKAGE_BUILDER" bash -c 'cd && ls -1d demos3d_* demos3d-*' | sed 's/^/on-debian: built /' >&2

  debian_package_step "lintian and autopkgtest installed" "$logs/tools.log" \
    debian_chroot_install lintian autopkgtest || return 1
  local status=0 step_started=$SECONDS
  echo "on-debian: lintian --pedantic --display-info on $(basename "$changes") (with the .dsc, the .debs and the .buildinfo):" >&2
  debian_package_lintian "$changes" >&2 || status=1
  echo "on-debian: lintian: $((SECONDS - step_started)) s" >&2

  # Debian's CI runs the tests as an ordinary user, against the installed
  # package; the null runner does that here, in the chroot the build left.
  step_started=$SECONDS
  echo "on-debian: autopkgtest --user $DEBIAN_PACKAGE_BUILDER $(basename "$changes") -- null:" >&2
  local test_status=0
  debian_chroot_run autopkgtest --user "$DEBIAN_PACKAGE_BUILDER" "$changes" -- null >"$logs/autopkgtest.log" 2>&1 ||
    test_status=$?
  # Its summary: one line a test ("installed-demos PASS"), after "@@@@@@ summary".
  local summary
  summary=$(sed -n '/@@@@@@* summary$/,$p' "$logs/autopkgtest.log" | grep -E '^[^ ]+ +(PASS|FAIL|SKIP|FLAKY)' || true)
  # No summary: autopkgtest stopped before any test ran.
  if [ -z "$summary" ] && [ "$test_status" -eq 0 ]; then test_status=1; fi
  [ -z "$summary" ] || sed 's/^/on-debian: autopkgtest: /' <<<"$summary" >&2
  if [ "$test_status" -ne 0 ]; then
    tail -n 60 "$logs/autopkgtest.log" >&2
    echo "on-debian: autopkgtest FAILED (status $test_status)" >&2
    status=1
  fi
  echo "on-debian: autopkgtest: $((SECONDS - step_started)) s" >&2
  return "$status"
}
