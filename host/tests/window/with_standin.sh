#!/usr/bin/env bash
# Runs a command with the stand-in of the company service (sample data) on its fixed loopback ports, and ends the
# stand-in afterwards. Meant to run inside scripts/testnet, where those ports are ours alone.
# Usage: with_standin.sh COMMAND [ARGS...]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../../.." && pwd)"
. "$ROOT/host/tests/support/test_time.sh"
if [ -x "$ROOT/e2e/node_modules/.bin/tsx" ]; then
  (cd "$ROOT/e2e" && exec node_modules/.bin/tsx standin/main.ts --sample) >/dev/null 2>&1 &
  standin=$!
  trap 'kill "$standin" 2>/dev/null || true' EXIT
  standin_listens() { (exec 3<>/dev/tcp/127.0.0.1/18502) 2>/dev/null; }
  wait_until 30 standin_listens || true
else
  echo "with_standin.sh: no e2e/node_modules/.bin/tsx (run npm ci in e2e): running without the stand-in" >&2
fi
status=0
ZELMO_STANDIN_RUNNING=1 "$@" || status=$?
exit "$status"
