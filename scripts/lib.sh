# Shared steps of scripts/run and scripts/test: install what the project needs, then build it.
# Source it; it expects `set -euo pipefail` in the caller.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ZELMO_BUILD_DIR:-$ROOT/host/build}"

log() { printf '\n== %s\n' "$*"; }

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run this as root (it installs packages with apt-get)." >&2
    exit 1
  fi
}

install_debian_packages() {
  local wanted=() missing=()
  mapfile -t wanted < <(cat "$ROOT"/scripts/deps/*.apt | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    log "Installing Debian packages: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    log "Installing Node.js and npm"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm
  fi
}

# npm ci, skipped when the lock file has not changed since the last install in this folder.
npm_install() {
  local dir="$1" stamp="$1/node_modules/.zelmo-lock-stamp"
  local sum
  sum="$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then return; fi
  log "npm ci in ${dir#$ROOT/}"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$sum" >"$stamp"
}

build_web() {
  npm_install "$ROOT/web"
  log "Building the web application"
  (cd "$ROOT/web" && npm run --silent build)
}

build_host() {
  log "Building the host"
  cmake -S "$ROOT/host" -B "$BUILD_DIR" -G Ninja -DZELMO_WEB_DIST="$ROOT/web/dist" ${ZELMO_CMAKE_ARGS:-} >/dev/null
  cmake --build "$BUILD_DIR"
}
