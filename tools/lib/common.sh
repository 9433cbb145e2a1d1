# What the scripts in tools/ share: --help, becoming root for apt-get, and a
# build that says how far it has got. Source it from a bash script, then:
#   usage_on_help USAGE "$@"        # --help or -h among the arguments: prints USAGE, exits 0
#   refuse MESSAGE [MORE]           # a bad argument: the script's name and MESSAGE (then MORE), status 2
#   package_installed PACKAGE       # dpkg has PACKAGE installed
#   can_become_root                 # root already, or sudo is there
#   as_root COMMAND…                # COMMAND as root (through sudo if need be), apt non-interactive
#   become_root "$@"                # runs the calling script again through sudo unless root
#   system_program NAME             # the path of NAME, also where it is in /usr/sbin or /sbin only
#   shared_machine_jobs             # build jobs for a machine shared with other builds: nproc, 8 at most
#   build_with_progress NAME DIR [cmake --build options…]
#                                   # builds DIR, a line every ~15 s with make's percentage
#   say TEXT…                       # "SCRIPT: TEXT" on standard error, a line of progress

# Seconds between two progress lines of a long step.
PROGRESS_INTERVAL_S=15

# On standard error, so that a function's result on standard output, read
# through $(…), stays apart from it.
say() { echo "$(basename "$0"): $*" >&2; }

usage_on_help() {
  local usage=$1 argument
  shift
  for argument in "$@"; do
    case "$argument" in
      --help|-h) printf '%s\n' "$usage"; exit 0 ;;
      --) break ;;
    esac
  done
}

refuse() {
  printf '%s: %s\n' "$(basename "$0")" "$1" >&2
  [ $# -lt 2 ] || printf '%s\n' "$2" >&2
  exit 2
}

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

can_become_root() {
  [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1
}

# DEBIAN_FRONTEND is set in the command itself: sudo resets the environment,
# and debconf would then try a terminal dialogue and complain on every package.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    env DEBIAN_FRONTEND=noninteractive "$@"
  else
    sudo env DEBIAN_FRONTEND=noninteractive "$@"
  fi
}

# become_root "$@": the calling script again, with its arguments, through sudo.
become_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  if command -v sudo >/dev/null 2>&1; then exec sudo "$0" "$@"; fi
  echo "$(basename "$0"): needs root, and sudo is not available" >&2
  exit 1
}

# system_program NAME: the path of the program NAME as the PATH finds it,
# or else in /usr/sbin or /sbin, where Debian keeps debootstrap, chroot,
# ldconfig and useradd and which a user's PATH lacks; status 1 when it is
# in none of them.
system_program() {
  local found dir
  if found=$(command -v "$1" 2>/dev/null) && [ -n "$found" ]; then
    printf '%s\n' "$found"
    return 0
  fi
  for dir in /usr/sbin /sbin; do
    if [ -x "$dir/$1" ]; then
      printf '%s\n' "$dir/$1"
      return 0
    fi
  done
  return 1
}

# Eight jobs at most: the cross builds' machine may be shared with other builds.
shared_machine_jobs() {
  local cores
  cores=$(nproc)
  echo $((cores < 8 ? cores : 8))
}

# build_with_progress NAME DIR [OPTIONS…]: cmake --build DIR OPTIONS, its
# output kept in a log and shown only when it fails; meanwhile, every
# PROGRESS_INTERVAL_S seconds, a line with the build's last percentage.
build_with_progress() {
  local name=$1 dir=$2 log status=0 started=$SECONDS percent
  shift 2
  log=$(mktemp -t "$name"-build-XXXXXX.log)
  echo "$name: building in $dir"
  cmake --build "$dir" "$@" >"$log" 2>&1 &
  local builder=$!
  while kill -0 "$builder" 2>/dev/null; do
    local waited=0
    while [ "$waited" -lt "$PROGRESS_INTERVAL_S" ] && kill -0 "$builder" 2>/dev/null; do
      sleep 1
      waited=$((waited + 1))
    done
    kill -0 "$builder" 2>/dev/null || break
    percent=$(grep -oE '^\[ *[0-9]+%\]' "$log" | tail -n 1 | tr -d '[] ' || true)
    echo "$name:   still building, ${percent:-0%} after $((SECONDS - started)) s"
  done
  wait "$builder" || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "$name: the build in $dir failed (status $status); its output is in $log" >&2
    return "$status"
  fi
  rm -f "$log"
}
