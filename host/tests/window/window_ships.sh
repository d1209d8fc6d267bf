#!/usr/bin/env bash
# The ship page's window test beside the stand-in service on its fixed loopback ports: run inside a private test
# network (ctest window.ships), so those ports never collide with anything else on the machine.
# Usage: window_ships.sh WINDOW_TESTS_PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$here/../../.." && pwd)"
(cd "$ROOT/e2e" && exec node_modules/.bin/tsx standin/main.ts --sample) >/dev/null &
standin=$!
trap 'kill "$standin" 2>/dev/null || true' EXIT
for _ in $(seq 300); do
  (exec 3<>/dev/tcp/127.0.0.1/18500) 2>/dev/null && break
  sleep 0.1
done
ZELMO_STANDIN_RUNNING=1 "$here/with_display.sh" "$1" --gtest_filter=ShipWindow.*
