#!/usr/bin/env bash
# Start, use and SIGTERM cycles of the program under AddressSanitizer (with UndefinedBehaviorSanitizer) and under
# ThreadSanitizer, each built in a build folder of its own (host/build-asan, host/build-tsan: the program only),
# driven by the StartStopCycles test of host/build. Run by hand, as root (the cycles run in a private test network):
#
#   host/tests/start_stop_cycles.sh [CYCLES]        (default 300 per variant; ZELMO_CYCLE_SEED repeats a run)
#
# CTest runs a few cycles of the plain build as part of the host's suite.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
cycles="${1:-300}"
web_dist="${ZELMO_WEB_DIST:-$ROOT/web/dist}"

nice cmake --build "$ROOT/host/build" --target zelmo_tests
for variant in asan:address,undefined tsan:thread; do
  name="${variant%%:*}"
  cmake -S "$ROOT/host" -B "$ROOT/host/build-$name" -G Ninja -DZELMO_WEB_DIST="$web_dist" \
    -DZELMO_SANITIZE="${variant#*:}" >/dev/null
  nice cmake --build "$ROOT/host/build-$name" --target zelmo-intern
done

status=0
for name in asan tsan; do
  echo "== $cycles cycles of host/build-$name/zelmo-intern"
  "$ROOT/scripts/testnet" run -- env ZELMO_CYCLE_PROGRAM="$ROOT/host/build-$name/zelmo-intern" ZELMO_CYCLES="$cycles" \
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 TSAN_OPTIONS=second_deadlock_stack=1 \
    "$ROOT/host/build/zelmo_tests" --gtest_filter='StartStopCycles.*' || status=1
done
exit "$status"
