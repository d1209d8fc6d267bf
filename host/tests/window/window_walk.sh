#!/usr/bin/env bash
# A scripted walk through the real window, for looking at pages by hand (steps: see window_walk.cpp): the program's
# window on a private display, signed in against the stand-in's sample users, in a private test network.
# Usage: host/tests/window/window_walk.sh STEPS-FILE
set -euo pipefail
steps="$(realpath "$1")"
. "$(dirname "$0")/by_hand.sh"
enter_testnet window_walk "$0" "$steps"
exec "$here/with_standin.sh" "$here/with_display.sh" "$BUILD/window_walk" "$steps"
