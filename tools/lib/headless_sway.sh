# A private headless sway for the scripts that run the demos on Wayland
# outside the tests: software drawing, one 1024x768 output, no Xwayland,
# windows floating at their own size or tiled. sway refuses to run as root:
# under root it runs as nobody. Source it from a bash script, then:
#   headless_sway_start DIR floating|tiled  # sway in a new directory under DIR; sets sway_env
#   env "${sway_env[@]}" COMMAND…           # a client of it (unset DISPLAY as well)
#   headless_sway_stop                      # ends it; DIR is the caller's to remove
# DIR must be reachable by nobody (0711 will do).

headless_sway_pid=
sway_env=()
headless_sway_user=nobody
headless_sway_start_timeout_s=10

headless_sway_start() {
  local parent=$1 placement=$2 rule=enable runtime
  [ "$placement" = tiled ] && rule=disable
  runtime=$(mktemp -d "$parent/sway-XXXXXX")
  printf '%s\n' 'output HEADLESS-1 resolution 1024x768' 'xwayland disable' 'swaybg_command -' \
    'swaynag_command -' 'default_border none' 'default_floating_border none' \
    "for_window [app_id=\".*\"] floating $rule" >"$runtime/config"
  chmod 0644 "$runtime/config"
  chmod 0700 "$runtime"
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    chown "$headless_sway_user:" "$runtime"
    as=(setpriv --reuid="$headless_sway_user" --regid="$(id -g "$headless_sway_user")" --clear-groups)
  fi
  "${as[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" HOME="$runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$runtime/config" >"$runtime/log" 2>&1 &
  headless_sway_pid=$!
  local waited=0 socket ipc
  while :; do
    socket=$(find "$runtime" -maxdepth 1 -name 'wayland-[0-9]*' ! -name '*.lock' -printf '%f\n' | head -n 1)
    ipc=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' | head -n 1)
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    if [ "$waited" -ge $((headless_sway_start_timeout_s * 10)) ]; then
      echo "headless sway did not start: $(tail -n 1 "$runtime/log")" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  sway_env=(XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc")
}

headless_sway_stop() {
  [ -n "$headless_sway_pid" ] || return 0
  kill "$headless_sway_pid" 2>/dev/null || true
  wait "$headless_sway_pid" 2>/dev/null || true
  headless_sway_pid=
}
