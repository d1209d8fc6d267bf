#!/usr/bin/env bash
# Runs a command on a private virtual display (Xvfb) with a light window manager (openbox), then tears both down.
# Usage: with_display.sh COMMAND [ARGS...]
set -euo pipefail
. "$(dirname "$0")/../support/test_time.sh"

workdir="$(mktemp -d)"
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$workdir" 2>/dev/null || true  # the web view's helpers may still be writing their caches
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the descriptor.
exec 3>"$workdir/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -auth /dev/null >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until 10 test -s "$workdir/display" || true
exec 3>&-
display_number="$(tr -dc '0-9' <"$workdir/display")"
if [ -z "$display_number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display_number"
unset WAYLAND_DISPLAY
# The web view's data and caches stay inside this run.
export XDG_DATA_HOME="$workdir/data" XDG_CACHE_HOME="$workdir/cache"

openbox >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 5 wm_ready || true

"$@"
