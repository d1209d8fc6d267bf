#!/usr/bin/env bash
# The window's soak run (by hand, not in CI): the real window on a private display, signed in against the
# stand-in, used for MINUTES minutes (default 30) by window_soak. Passes when the page's web process never ended,
# the page never reloaded, and neither the host's nor the web process's anonymous resident memory grew by more than
# 10 % from minute 5 to the end (means of five readings at each end; for longer runs 10 % for every 30 minutes
# between them); both are logged every minute, signed out at the end of a round, after the web process collected its
# garbage (the soak's web process extension). The kernel's log lines about crashes during the run are printed too.
# The memory verdict needs 15 minutes at least, so the run is made by hand (as root, for the test network), not by
# scripts/test; it has a private display of its own, so other work can go on meanwhile.
# Usage: host/tests/window/window_soak.sh [MINUTES]      (runs itself inside scripts/testnet)
set -euo pipefail
minutes="${1:-30}"
. "$(dirname "$0")/by_hand.sh"
enter_testnet window_soak "$0" "$minutes"

kernel_lines() { dmesg 2>/dev/null | grep -icE 'segfault|traps:|WebKit' || true; }
before="$(kernel_lines)"
status=0
"$here/with_standin.sh" "$here/with_display.sh" "$BUILD/window_soak" "$minutes" || status=$?
after="$(kernel_lines)"
if [ "$after" != "$before" ]; then
  echo "kernel log during the run:"
  dmesg | grep -iE 'segfault|traps:|WebKit' | tail -n "$((after - before))"
fi
exit "$status"
