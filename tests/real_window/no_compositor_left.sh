#!/usr/bin/env bash
# After the Wayland pass: no process is left whose XDG_RUNTIME_DIR is one of
# the harness's private sway directories (PREFIX followed by a random
# suffix): no sway, nor a wtype, grim or demo started on one.
set -euo pipefail
prefix=${1:?usage: no_compositor_left.sh PREFIX}

# Only processes under this same root: a chroot's run on this machine keeps
# its own count.
own_root=$(readlink /proc/self/root)
left=()
for environ in /proc/[0-9]*/environ; do
  pid=${environ#/proc/}
  pid=${pid%/environ}
  [ "$(readlink "/proc/$pid/root" 2>/dev/null || true)" = "$own_root" ] || continue
  # Kernel threads have no environment to read, and a process may end meanwhile.
  runtime=$({ tr '\0' '\n' <"$environ"; } 2>/dev/null | sed -n 's/^XDG_RUNTIME_DIR=//p' || true)
  case "$runtime" in
    "$prefix"*) left+=("$pid ($({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null || true)) in $runtime") ;;
  esac
done
if [ ${#left[@]} -gt 0 ]; then
  echo "no_compositor_left: still running after the Wayland tests:" >&2
  printf '  %s\n' "${left[@]}" >&2
  exit 1
fi
echo "no_compositor_left: no compositor, and nothing started on one, is left"
