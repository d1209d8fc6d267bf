#!/usr/bin/env bash
# The window's soak run (by hand, not in CI): the real window on a private display, signed in against the
# stand-in, used for MINUTES minutes (default 30) by window_soak. Passes when the page's web process never ended
# and the page never reloaded; the kernel's log lines about crashes during the run are printed too.
# Usage: host/tests/window/window_soak.sh [MINUTES]      (runs itself inside scripts/testnet)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$here/../../.." && pwd)"
BUILD="${ZELMO_BUILD_DIR:-$ROOT/host/build}"
minutes="${1:-30}"

if [ -z "${ZELMO_TESTNET:-}" ]; then
  [ -f "$BUILD/build.ninja" ] || cmake -S "$ROOT/host" -B "$BUILD" -G Ninja -DZELMO_WEB_DIST="$ROOT/web/dist"
  ninja -C "$BUILD" -j3 window_soak >/dev/null
  exec "$ROOT/scripts/testnet" run -- "$0" "$minutes"
fi

(cd "$ROOT/e2e" && exec node_modules/.bin/tsx standin/main.ts --sample) >/dev/null &
standin=$!
trap 'kill "$standin" 2>/dev/null || true' EXIT
for _ in $(seq 200); do
  (exec 3<>/dev/tcp/127.0.0.1/18502) 2>/dev/null && break
  sleep 0.1
done

kernel_lines() { dmesg 2>/dev/null | grep -icE 'segfault|traps:|WebKit' || true; }
before="$(kernel_lines)"
status=0
"$here/with_display.sh" "$BUILD/window_soak" "$minutes" || status=$?
after="$(kernel_lines)"
if [ "$after" != "$before" ]; then
  echo "kernel log during the run:"
  dmesg | grep -iE 'segfault|traps:|WebKit' | tail -n "$((after - before))"
fi
exit "$status"
