#!/usr/bin/env bash
# The real programs' frames per second on Wayland: both demos started by
# their build-tree launchers on a private headless sway (software drawing,
# one 1024x768 output), their window floating at its own 640x480 or tiled to
# the whole output, with sdl12-compat's OpenGL scaling off or on. Frames are
# counted by the preloaded bench/swap_counter.cpp, as tools/run-benchmarks
# counts them on Xvfb; the settings take turns, pass after pass. Prints one
# Markdown table: the median over the passes, and the lowest and highest.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/common.sh
source tools/lib/headless_sway.sh

usage="usage: bench/wayland_frame_rate.sh [--passes N] [--fps-seconds S] [--build-dir DIR]   (build-bench by default; needs tools/install-deps wayland)"
usage_on_help "$usage" "$@"
passes=3
fps_seconds=5
build=build-bench
while [ $# -gt 0 ]; do
  case "$1" in
    --passes) passes=${2:-}; shift 2 || { echo "$usage" >&2; exit 2; } ;;
    --fps-seconds) fps_seconds=${2:-}; shift 2 || { echo "$usage" >&2; exit 2; } ;;
    --build-dir) build=${2:-}; [ -n "$build" ] && shift 2 || { echo "$usage" >&2; exit 2; } ;;
    *) printf 'wayland_frame_rate: unknown argument %s\n%s\n' "'$1'" "$usage" >&2; exit 2 ;;
  esac
done
for number in "$passes" "$fps_seconds"; do
  if ! [[ $number =~ ^[1-9][0-9]{0,3}$ ]]; then
    echo "wayland_frame_rate: passes and fps seconds must be whole numbers from 1 to 9999, not '$number'" >&2
    exit 2
  fi
done
for tool in sway swaymsg; do
  command -v "$tool" >/dev/null || { echo "wayland_frame_rate: $tool is not installed (tools/install-deps wayland)" >&2; exit 1; }
done

warm_up_seconds=1       # from a program's first frame to the counted stretch
spare_seconds=30        # start-up and leeway before a count is given up

# Where the system's SDL 1.2 is classic SDL 1.2, Debian's sdl12-compat
# unpacked into the build tree, which alone has a Wayland driver.
compat=$(tools/fetch-sdl12-compat --build-dir "$build")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset bench -B "$build" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target tumblebox spiralgrove swap_counter >/dev/null
counter=$(realpath "$build/bench/libswap_counter.so")
work=$(mktemp -d /tmp/wayland-frame-rate-XXXXXX)
chmod 0711 "$work"   # sway, run as nobody, reaches its runtime directory inside
trap 'headless_sway_stop; rm -rf "$work"' EXIT

# frame_rate DEMO SCALING: DEMO's frames per second through its launcher on the
# running sway, SDL12COMPAT_OPENGL_SCALING set to SCALING; empty on failure.
frame_rate() {
  local demo=$1 scaling=$2 file="$work/count"
  rm -f "$file"
  env -u DISPLAY "${sway_env[@]}" ${compat:+LD_LIBRARY_PATH="$compat"} LD_PRELOAD="$counter" \
    DEMOS_SWAP_COUNT_FILE="$file" DEMOS_SWAP_WARM_UP_SECONDS="$warm_up_seconds" \
    DEMOS_SWAP_COUNT_SECONDS="$fps_seconds" SDL12COMPAT_OPENGL_SCALING="$scaling" \
    LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    "$build/launchers/$demo" >/dev/null 2>"$work/stderr" &
  local pid=$! waited=0
  while [ ! -s "$file" ] && [ "$waited" -lt $(((warm_up_seconds + fps_seconds + spare_seconds) * 10)) ] &&
    kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
  done
  env "${sway_env[@]}" swaymsg -q "[pid=$pid] kill" 2>/dev/null || kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -s "$file" ] && awk '{ printf "%.1f\n", $1 / $2 }' "$file"
}

# The columns: placement and scaling.
settings=("floating 0" "floating 1" "tiled 0" "tiled 1")
declare -A rates
for ((pass = 1; pass <= passes; pass++)); do
  echo "wayland_frame_rate: pass $pass of $passes" >&2
  for setting in "${settings[@]}"; do
    read -r placement scaling <<<"$setting"
    headless_sway_start "$work" "$placement"
    for demo in tumblebox spiralgrove; do
      rate=$(frame_rate "$demo" "$scaling") || true
      if [ -z "$rate" ]; then
        echo "wayland_frame_rate: $demo counted no frames ($placement, scaling $scaling): $(tail -n 1 "$work/stderr")" >&2
        exit 1
      fi
      rates["$demo $setting"]+="$rate "
    done
    headless_sway_stop
  done
done

# summary RATES…: "median fps (lowest–highest)".
summary() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.0f fps (%.0f–%.0f)", m, v[1], v[NR] }'
}

cores=$(nproc)
sway_version=$(dpkg-query -W -f='sway ${Version}' sway 2>/dev/null || echo sway)
echo "$cores cores; $sway_version headless, pixman, 1024x768; llvmpipe; through the launchers; medians over $passes passes of ${fps_seconds} s after ${warm_up_seconds} s of warm-up"
echo
echo "| program | floating 640×480, scaling off | floating 640×480, scaling on | tiled 1024×768, scaling off | tiled 1024×768, scaling on |"
echo "|---|---:|---:|---:|---:|"
for demo in tumblebox spiralgrove; do
  row="| $demo |"
  for setting in "${settings[@]}"; do
    # shellcheck disable=SC2086 # the rates are words
    row+=" $(summary ${rates["$demo $setting"]}) |"
  done
  echo "$row"
done
