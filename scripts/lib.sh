# Shared steps of scripts/run and scripts/test: install what the project needs, then build it.
# Source it; it expects `set -euo pipefail` in the caller.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Where the host builds and where the page's build goes. scripts/run sets both to folders of its own, so a test run
# as root never leaves it a folder it cannot write.
BUILD_DIR="${ZELMO_BUILD_DIR:-$ROOT/host/build}"
WEB_DIST="${ZELMO_WEB_DIST_DIR:-$ROOT/web/dist}"

log() { printf '\n== %s\n' "$*"; }

# Ends the script unless it runs as root; the argument says why root is needed.
need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "${1:-Run this as root (it installs packages with apt-get).}" >&2
    exit 1
  fi
}

# The Debian packages of scripts/deps/*.apt that are not installed, one a line (nodejs and npm when node or npm
# is missing).
missing_debian_packages() {
  local wanted=()
  mapfile -t wanted < <(cat "$ROOT"/scripts/deps/*.apt | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
  # One dpkg-query for all of them: it reads the package database once.
  comm -23 <(printf '%s\n' "${wanted[@]}") \
    <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null | awk '/ install ok installed$/ {print $1}' | sort -u)
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then printf '%s\n' nodejs npm; fi
}

# Installs what missing_debian_packages names; as root, or through sudo (which asks for the password).
install_debian_packages() {
  local missing=() as_root=()
  mapfile -t missing < <(missing_debian_packages)
  [ "${#missing[@]}" -eq 0 ] && return
  log "Installing Debian packages: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing: ${missing[*]}. Install them as root (or run this script as root once)." >&2
      exit 1
    fi
    echo "Installing them needs root: sudo asks for your password."
    as_root=(sudo --)
  fi
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# npm ci, skipped when the lock file has not changed since the last install in this folder. Extra arguments go to
# npm ci: with --omit=dev (all that scripts/run needs of the end-to-end folder, the stand-in) a full install there
# counts as done, and a later full install is made when asked for.
npm_install() {
  local dir="$1" stamp="$1/node_modules/.zelmo-lock-stamp"
  shift
  local sum have=""
  sum="$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
  [ -f "$stamp" ] && have="$(cat "$stamp")"
  if [ "$have" = "$sum" ] || { [ $# -gt 0 ] && [ "$have" = "$sum $*" ]; }; then return; fi
  log "npm ci in ${dir#$ROOT/}${*:+ ($*)}"
  (cd "$dir" && npm ci --no-audit --no-fund --prefer-offline --loglevel=error "$@")
  echo "$sum${*:+ $*}" >"$stamp"
}

# One hash of what the page's build reads and writes: every file of web/ but the installed packages, the tests and
# the generators' output (named with size and time: each generator rebuilds its own only when its inputs change),
# the VITE_ variables, Node's version, the output folder and the files in it. Unchanged, the build would make the
# same page again.
web_build_state() {
  (
    cd "$ROOT/web"
    find . \( -path ./node_modules -o -path ./tests -o -path ./dist -o -path ./generated \) -prune -o -type f -print0 |
      sort -z | xargs -0 sha256sum
    if [ -d generated ]; then find generated -type f -printf '%p %s %T@\n' | sort; fi
    env | grep '^VITE_' | sort || true
    node --version
    echo "$WEB_DIST"
    if [ -d "$WEB_DIST" ]; then find "$WEB_DIST" -type f -printf '%P %s %T@\n' | sort; fi
  ) | sha256sum | cut -d' ' -f1
}

# Builds the page into WEB_DIST, unless nothing it reads has changed since the last build there (the stamp in the
# host's build folder). The page's build takes the better part of a minute; a start with nothing changed skips it.
# Arguments are a command that the heavy steps (npm ci, the page's build) run under, e.g. one that lowers their
# priority; the check itself runs as it is.
build_web() {
  local stamp="$BUILD_DIR/web-build.stamp"
  # Each step's failure ends it explicitly: a caller may test it in a condition, where set -e does not act.
  ("$@" npm_install "$ROOT/web") || return
  (cd "$ROOT/web" && node generators/run.mjs) || return
  if [ -f "$WEB_DIST/index.html" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(web_build_state)" ]; then
    log "The web application is up to date"
    return
  fi
  log "Building the web application"
  rm -f "$stamp"
  (cd "$ROOT/web" && "$@" npm run --silent build -- --outDir "$WEB_DIST" --emptyOutDir) || return
  mkdir -p "$BUILD_DIR" && web_build_state >"$stamp"
}

# Configures the host and builds the given targets (everything without any).
build_host() {
  log "Building the host"
  cmake -S "$ROOT/host" -B "$BUILD_DIR" -G Ninja -DZELMO_WEB_DIST="$WEB_DIST" ${ZELMO_CMAKE_ARGS:-} >/dev/null
  cmake --build "$BUILD_DIR" ${1:+--target "$@"}
}
