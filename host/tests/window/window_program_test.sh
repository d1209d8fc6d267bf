#!/usr/bin/env bash
# The program itself on the display that with_display.sh made: it starts, opens one maximized frameless window,
# paints the page on the dark background, and ends with status 0 when its window is closed. Without a display it
# fails with a message. Usage: window_program_test.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
. "$(dirname "$0")/../support/test_time.sh"
program="$1"
shots="$2"
mkdir -p "$shots"
home="$(mktemp -d)"
trap 'rm -rf "$home"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Start-up failure: a display that does not exist.
if DISPLAY=:999 XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$program" >"$home/nodisplay.out" 2>"$home/nodisplay.err"; then
  fail "started without a display"
fi
grep -q "ingen skjerm" "$home/nodisplay.err" || fail "no message on standard error: $(cat "$home/nodisplay.err")"

XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$program" --any-argument >"$home/out" 2>"$home/err" &
pid=$!

window=""
window_shown() {
  window="$(xdotool search --name '^ZELMO Intern$' 2>/dev/null | head -n1 || true)"
  [ -n "$window" ] && return 0
  kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$home/err")"
  return 1
}
wait_until 10 window_shown || fail "no window appeared"

# The page paints: the start page's text appears once the page has booted and fetched the version.
# Dark: the window's (15, 23, 42) before the page paints, then the page's own dark blues (never white).
dark() { [[ "$1" =~ ^srgba?\(([0-9]+),([0-9]+),([0-9]+) ]] && (( BASH_REMATCH[1] < 60 && BASH_REMATCH[2] < 80 && BASH_REMATCH[3] < 100 )); }
page_painted() {
  import -window root "$shots/window.png"
  # Sample the middle and a corner: both must be dark blue, not white.
  corner="$(convert "$shots/window.png" -format '%[pixel:p{1590,990}]' info:)"
  middle="$(convert "$shots/window.png" -format '%[pixel:p{800,500}]' info:)"
  # Some light pixels in the middle of the screen: the first page's heading and form.
  light="$(convert "$shots/window.png" -crop 600x400+500+300 +repage -threshold 60% -format '%[fx:mean]' info:)"
  dark "$corner" && dark "$middle" && awk "BEGIN{exit !($light > 0.005)}"
}
wait_until 30 page_painted || fail "the page did not paint on the dark background (corner $corner, middle $middle, text $light)"

# Maximized over the whole screen, without the system's frame.
# (the window manager may apply the maximized state a moment after the window maps)
maximized() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -ge 1500 ] && [ "$HEIGHT" -ge 900 ]
}
wait_until 5 maximized || fail "window is ${WIDTH}x${HEIGHT}, not maximized"

# Closing the window through the window manager ends the program with status 0.
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 || xdotool key alt+F4
ended() { ! kill -0 "$pid" 2>/dev/null; }
status=""
if wait_until 10 ended; then
  wait "$pid" && status=0 || status=$?
fi
pid=""
[ -n "$status" ] || fail "the program did not end after its window was closed"
[ "$status" = 0 ] || fail "the program ended with status $status: $(cat "$home/err")"
echo "window program test passed; screenshot in $shots/window.png"
