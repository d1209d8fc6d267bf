#!/usr/bin/env bash
# Builds and runs the VNC bridge benchmark against websockify (on demand, not part of the tests).
# Usage: bench/vnc_bridge/run.sh [MEBIBYTES] [ROUND_TRIPS] [FRAME_SECONDS]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${ZELMO_BUILD_DIR:-$ROOT/host/build}"
command -v websockify >/dev/null || { echo "websockify is missing (apt-get install websockify)" >&2; exit 1; }
command -v Xvnc >/dev/null || { echo "Xvnc is missing (apt-get install tigervnc-standalone-server)" >&2; exit 1; }
[ -f "$BUILD/build.ninja" ] || cmake -S "$ROOT/host" -B "$BUILD" -G Ninja -DZELMO_WEB_DIST="$ROOT/web/dist"
ninja -C "$BUILD" -j3 vnc_bridge_driver vnc_bridge_bench
"$BUILD/vnc_bridge_bench" "$BUILD/vnc_bridge_driver" "$@"
