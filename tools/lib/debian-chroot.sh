# Shared by the scripts that try the demos on a fresh Debian: makes a minimal
# chroot of one release with debootstrap, mounts what programs inside need, and
# removes mounts and files again, also when the caller is interrupted.
#
# Source it from a bash script, then:
#   debian_chroot_start NAME SUITE "$@"  # checks SUITE, becomes root through sudo if need be
#   debian_chroot_create SUITE           # sets DEBIAN_CHROOT; cleaned up on exit; its packages
#                                        # current, from the suite, its updates and its security fixes
#   debian_chroot_clone_head DIR         # a clean clone of HEAD at DIR inside
#   debian_chroot_run COMMAND…           # runs COMMAND inside, in a clean environment
#   debian_chroot_install PACKAGE…       # apt-get install inside, as root
#   debian_chroot_add_user NAME          # an ordinary user who may use sudo
#   debian_chroot_run_as NAME COMMAND…   # as debian_chroot_run, but as that user, in their home
#   debian_chroot_add_plain_user NAME    # an ordinary user without sudo: a package's builder
#   debian_chroot_export_head DIR        # HEAD's files at DIR inside, without the repository
# The mirrors are those the machine's own apt sources name for its release
# and for its security fixes.

DEBIAN_CHROOT=""
DEBIAN_CHROOT_TOOLS=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$DEBIAN_CHROOT_TOOLS/lib/common.sh"

# debian_chroot_start NAME SUITE ARGS…: for script NAME, called with ARGS:
# refuses a release other than Debian 12, 13 and testing (forky), and runs
# the script again through sudo when it is not root (a chroot needs root).
debian_chroot_start() {
  local name=$1 suite=$2
  shift 2
  case "$suite" in
    bookworm|trixie|forky) ;;
    *) echo "$name: unknown release '$suite': bookworm, trixie or forky (Debian 12, 13, or testing)" >&2; exit 2 ;;
  esac
  become_root "$@"
}

# debian_mirror [SUFFIX]: the first Debian archive in the machine's apt
# sources (one-line or deb822 format) that serves the machine's own release
# with SUFFIX added to its name: none for the release itself, "-security"
# for the archive of its security fixes.
debian_mirror() {
  local suffix=${1:-} codename
  codename=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || return 1
  codename+=$suffix
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  local extra
  for extra in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$extra" ] && files+=("$extra")
  done
  [ ${#files[@]} -gt 0 ] || return 1
  local file uri
  for file in "${files[@]}"; do
    uri=$(awk -v codename="$codename" '
      function deb822() { return types ~ /deb( |$)/ && (" " suites " ") ~ (" " codename " ") }
      # One-line format: deb [options] URI SUITE COMPONENT...
      /^[[:space:]]*deb[[:space:]]/ {
        i = 2
        if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == codename) { print $i; exit }
        next
      }
      # deb822 format: stanzas of Types, URIs and Suites lines.
      /^[[:space:]]*$/ { if (deb822()) { print uris; exit } types = uris = suites = ""; next }
      /^Types:/  { sub(/^Types:[[:space:]]*/, "");  types = $0 }
      /^URIs:/   { uris = $2 }
      /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
      END { if (deb822()) print uris }
    ' "$file" | head -n 1)
    if [ -n "$uri" ]; then
      printf '%s\n' "$uri"
      return 0
    fi
  done
  return 1
}

# The processes whose root is inside the chroot: they hold its mounts busy.
debian_chroot_processes() {
  local link pid
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}; pid=${pid%/root}
    case "$(readlink "$link" 2>/dev/null)" in
      "$DEBIAN_CHROOT"|"$DEBIAN_CHROOT"/*) echo "$pid" ;;
    esac
  done
}

debian_chroot_remove() {
  [ -n "$DEBIAN_CHROOT" ] && [ -d "$DEBIAN_CHROOT" ] || return 0
  local pids
  pids=$(debian_chroot_processes)
  if [ -n "$pids" ]; then
    kill -KILL $pids 2>/dev/null || true
    sleep 1
  fi
  # Deepest mounts first, so /dev/pts goes before /dev. Interrupted during
  # debootstrap, nothing is mounted yet: grep finds nothing, and under
  # pipefail and set -e that must not end the clean-up before the removal.
  local mount
  { findmnt -rn -o TARGET | grep -F "$DEBIAN_CHROOT/" || true; } | sort -r | while read -r mount; do
    umount "$mount" 2>/dev/null || umount -l "$mount"
  done
  # --one-file-system: should a mount have survived, never delete through it.
  rm -rf --one-file-system "$DEBIAN_CHROOT"
  rm -f "$DEBIAN_CHROOT.debootstrap.log"
  DEBIAN_CHROOT=""
}

# debian_chroot_allow_expired_release SUITE: testing's Release file is valid
# for a week only, and a mirror may go on serving it past that date, which
# apt-get update then refuses. A chroot made for one run and thrown away may
# do without that check; the stable releases' Release files carry no date.
debian_chroot_allow_expired_release() {
  local suite=$1 release valid_until
  release=$(find "$DEBIAN_CHROOT/var/lib/apt/lists" -maxdepth 1 -name "*_dists_${suite}_Release" -print -quit)
  [ -n "$release" ] || return 0
  valid_until=$(sed -n 's/^Valid-Until: //p' "$release")
  [ -n "$valid_until" ] || return 0
  [ "$(date -d "$valid_until" +%s)" -lt "$(date +%s)" ] || return 0
  echo 'Acquire::Check-Valid-Until "false";' >"$DEBIAN_CHROOT/etc/apt/apt.conf.d/99throwaway-chroot"
  echo "debian-chroot: the mirror's $suite Release file expired on $valid_until; this throwaway chroot's apt does not check that date"
}

# A minimal chroot has no /etc/hosts, which every installed Debian has (and
# netbase, once installed, keeps as it is): without it, localhost does not
# resolve (chromedriver's port), nor the machine's own name (sudo looks it
# up). The installer's lines.
debian_chroot_write_hosts() {
  [ -e "$DEBIAN_CHROOT/etc/hosts" ] && return 0
  printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\tlocalhost ip6-localhost ip6-loopback\n' "$(hostname)" \
    >"$DEBIAN_CHROOT/etc/hosts"
}

# debian_chroot_create SUITE: a fresh minimal chroot of SUITE in a new
# directory, with /proc, /sys, /dev and a tmpfs /tmp mounted.
debian_chroot_create() {
  local suite=$1 mirror
  mirror=$(debian_mirror) || true
  if [ -z "$mirror" ]; then
    echo "debian-chroot: no Debian mirror for this release in /etc/apt/sources.list{,.d}" >&2
    return 1
  fi
  system_program debootstrap >/dev/null || "$DEBIAN_CHROOT_TOOLS/install-deps" chroot
  local debootstrap
  debootstrap=$(system_program debootstrap) || { echo "debian-chroot: debootstrap is not installed" >&2; return 1; }
  DEBIAN_CHROOT=$(mktemp -d /var/tmp/debian-"$suite"-XXXXXX)
  # The chroot's / as a system's is: open to every user (mktemp makes it
  # root's alone), for apt's _apt and the Wayland tests' sway run as nobody.
  chmod 0755 "$DEBIAN_CHROOT"
  trap debian_chroot_remove EXIT
  trap 'debian_chroot_remove; exit 130' INT
  trap 'debian_chroot_remove; exit 143' TERM HUP

  echo "debian-chroot: making a minimal $suite in $DEBIAN_CHROOT from $mirror"
  local log="$DEBIAN_CHROOT.debootstrap.log" script=()
  # An older debootstrap (Debian 12's) has no script for a release named
  # after it; newer ones link each new Debian codename to the sid script.
  if [ ! -e "/usr/share/debootstrap/scripts/$suite" ]; then
    script=(/usr/share/debootstrap/scripts/sid)
    echo "debian-chroot: this debootstrap has no script for $suite; using its sid script"
  fi
  if ! "$debootstrap" --variant=minbase "$suite" "$DEBIAN_CHROOT" "$mirror" "${script[@]}" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    echo "debian-chroot: debootstrap $suite failed" >&2
    return 1
  fi
  rm -f "$log"
  debian_chroot_allow_expired_release "$suite"
  cp /etc/resolv.conf "$DEBIAN_CHROOT/etc/resolv.conf"
  debian_chroot_write_hosts
  mount -t proc proc "$DEBIAN_CHROOT/proc"
  mount -t sysfs sysfs "$DEBIAN_CHROOT/sys"
  mount --rbind /dev "$DEBIAN_CHROOT/dev"
  mount --make-rslave "$DEBIAN_CHROOT/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$DEBIAN_CHROOT/tmp"
  debian_chroot_write_sources "$suite" "$mirror"
  debian_chroot_bring_current "$suite"
}

# debian_chroot_write_sources SUITE MIRROR: the apt sources an installed
# Debian has: the release, its updates and its security fixes. debootstrap
# alone gives only the first, whose packages lag the security archive's by
# weeks (Debian 12's libpng16-16: 1.6.39-2+deb12u5 against +deb12u6), so a
# chroot without the other two is older than any user's machine.
debian_chroot_write_sources() {
  local suite=$1 mirror=$2 security
  security=$(debian_mirror -security) || true
  {
    printf 'deb %s %s main\n' "$mirror" "$suite"
    printf 'deb %s %s-updates main\n' "$mirror" "$suite"
    [ -z "$security" ] || printf 'deb %s %s-security main\n' "$security" "$suite"
  } >"$DEBIAN_CHROOT/etc/apt/sources.list"
  if [ -z "$security" ]; then
    echo "debian-chroot: the machine's apt sources name no security archive; $suite's chroot goes without its security fixes"
  fi
}

# debian_chroot_bring_current SUITE: every package debootstrap installed
# brought to its current version, as on a machine installed today.
debian_chroot_bring_current() {
  local log status=0
  log=$(mktemp "$DEBIAN_CHROOT.upgrade-XXXXXX.log")
  debian_chroot_run bash -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get upgrade -y -qq' \
    >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$log" >&2
    rm -f "$log"
    echo "debian-chroot: bringing $suite's packages up to date failed" >&2
    return 1
  fi
  rm -f "$log"
  echo "debian-chroot: $suite's packages are current, from $(sed -n 's/^deb [^ ]* \([^ ]*\) .*/\1/p' \
    "$DEBIAN_CHROOT/etc/apt/sources.list" | paste -sd ' ' | sed 's/ /, /g')"
}

# debian_chroot_clone_head DIR: a clean clone of the current checkout's
# HEAD at DIR inside the chroot: what is committed, never build trees or
# local changes.
debian_chroot_clone_head() {
  git clone --quiet --no-hardlinks . "$DEBIAN_CHROOT$1"
  git -C "$DEBIAN_CHROOT$1" checkout --quiet --detach "$(git rev-parse HEAD)"
}

# debian_chroot_run COMMAND…: COMMAND inside the chroot as root, with a clean
# environment but for CI, and no standard input. DEMOS_TEST_CHROOT tells the
# tests they run in such a chroot. It runs in the background
# and is waited for: bash runs a trap only once the foreground command has
# ended, so a TERM during a half-hour test run would otherwise wait for it
# before the clean-up.
debian_chroot_run() {
  "$(system_program chroot)" "$DEBIAN_CHROOT" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb DEMOS_TEST_CHROOT=1 ${CI:+CI="$CI"} "$@" </dev/null &
  wait "$!"
}

# What every desktop has, installed in a chroot before any test: D-Bus and
# its library, which SDL 2 talks to once it finds it.
DEBIAN_CHROOT_DESKTOP_PACKAGES=(dbus libdbus-1-3)
# A user's PATH, as Debian's login sets it for anyone but root: no sbin.
DEBIAN_CHROOT_USER_PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games

# debian_chroot_install PACKAGE…: PACKAGEs installed inside, as root, apt's
# output shown only when it fails.
debian_chroot_install() {
  local log status=0
  log=$(mktemp "$DEBIAN_CHROOT.apt-XXXXXX.log")
  debian_chroot_run bash -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "$@"' apt-get "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || tail -n 30 "$log" >&2
  rm -f "$log"
  return "$status"
}

# debian_chroot_add_user NAME: an ordinary user NAME with a home, in group
# sudo, as the first user of a Debian installed without a root password;
# sudo lets them in without one, since no one is there to type it. Needs
# sudo installed inside.
debian_chroot_add_user() {
  local name=$1
  debian_chroot_run /usr/sbin/useradd --create-home --shell /bin/bash --groups sudo "$name" || return 1
  printf '%s ALL=(ALL:ALL) NOPASSWD: ALL\n' "$name" >"$DEBIAN_CHROOT/etc/sudoers.d/$name"
  chmod 0440 "$DEBIAN_CHROOT/etc/sudoers.d/$name"
}

# debian_chroot_run_as NAME COMMAND…: COMMAND inside as user NAME, with
# their groups, from their home, in a clean environment with a user's PATH
# but for CI, and no standard input; waited for as debian_chroot_run is.
# DEMOS_TEST_CHROOT tells the tests they run in such a chroot.
debian_chroot_run_as() {
  local name=$1 chroot uid gid groups
  shift
  chroot=$(system_program chroot) || return 1
  uid=$("$chroot" "$DEBIAN_CHROOT" id -u "$name") && gid=$("$chroot" "$DEBIAN_CHROOT" id -g "$name") &&
    groups=$("$chroot" "$DEBIAN_CHROOT" id -G "$name" | tr ' ' ',') || return 1
  "$chroot" --userspec="$uid:$gid" --groups="$groups" "$DEBIAN_CHROOT" /usr/bin/env -i \
    PATH="$DEBIAN_CHROOT_USER_PATH" HOME="/home/$name" USER="$name" LOGNAME="$name" SHELL=/bin/bash \
    LANG=C.UTF-8 TERM=dumb DEMOS_TEST_CHROOT=1 ${CI:+CI="$CI"} /bin/sh -c 'cd "$HOME" && exec "$@"' sh "$@" </dev/null &
  wait "$!"
}

# debian_chroot_add_plain_user NAME: an ordinary user NAME with a home and
# no sudo, as whom a package builds: no step of the build may need root.
debian_chroot_add_plain_user() {
  debian_chroot_run /usr/sbin/useradd --create-home --shell /bin/bash "$1"
}

# debian_chroot_export_head DIR: the files HEAD holds, at DIR inside the
# chroot, without git's repository: what a source package is made from.
debian_chroot_export_head() {
  mkdir -p "$DEBIAN_CHROOT$1"
  git archive --format=tar HEAD | tar -x -C "$DEBIAN_CHROOT$1"
}
