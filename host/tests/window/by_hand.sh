# Shared by the by-hand window tools (sourced): build the tool and move into a private test network, where
# with_standin.sh starts the stand-in of the company service on its fixed ports.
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
