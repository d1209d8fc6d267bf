# Shared by the by-hand window tools (sourced): build the tool, move into a private test network, start the
# stand-in of the company service there.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$here/../../.." && pwd)"
BUILD="${ZELMO_BUILD_DIR:-$ROOT/host/build}"

# Outside the test network: builds TARGET, then runs the calling script again inside a fresh test network.
enter_testnet() {
  local target="$1" script="$2"
  shift 2
  [ -n "${ZELMO_TESTNET:-}" ] && return 0
  [ -f "$BUILD/build.ninja" ] || cmake -S "$ROOT/host" -B "$BUILD" -G Ninja -DZELMO_WEB_DIST="$ROOT/web/dist"
  ninja -C "$BUILD" -j3 "$target" >/dev/null
  exec "$ROOT/scripts/testnet" run -- "$script" "$@"
}

# Starts the stand-in with its sample data and waits for its port; it ends with the calling script.
start_standin() {
  (cd "$ROOT/e2e" && exec node_modules/.bin/tsx standin/main.ts --sample) >/dev/null &
  standin=$!
  trap 'kill "$standin" 2>/dev/null || true' EXIT
  for _ in $(seq 200); do
    (exec 3<>/dev/tcp/127.0.0.1/18502) 2>/dev/null && break
    sleep 0.1
  done
}
