#!/usr/bin/env bash
# The layout walk in the real window (window_layout_walk.cpp): every signed-in page at 1400, 760, 640, 500 and 400 px,
# checked by the browser walk's own in-page check, in the program's window on a private display, signed in against
# the stand-in, in a private test network. Pictures of the faulty pages go to SHOTS-DIR (default
# <build>/window-screenshots/layout).
# Usage: host/tests/window/window_layout_walk.sh [SHOTS-DIR]      (runs itself inside scripts/testnet)
set -euo pipefail
. "$(dirname "$0")/by_hand.sh"
shots="$(realpath -m "${1:-$BUILD/window-screenshots/layout}")"
enter_testnet window_layout_walk "$0" "$shots"

walk="$(mktemp)"
trap 'rm -f "$walk"' EXIT
(cd "$ROOT/e2e" && node_modules/.bin/tsx support/layoutScript.ts) >"$walk"
rm -rf "$shots"
"$here/with_standin.sh" "$here/with_display.sh" "$BUILD/window_layout_walk" "$walk" "$shots"
