#!/usr/bin/env bash
# Runs a command inside a fresh network namespace with a veth pair (zt0 <-> zt1, both up, no addresses) and
# loopback up. The namespace has a unique name and is removed on every exit, so nothing outside it changes.
# Exits 77 (skipped) when not root or without iproute2.
set -euo pipefail
if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null; then
  echo "needs root and iproute2: skipped" >&2
  exit 77
fi
ns="zelmo-adapters-$$-$RANDOM"
cleanup() { ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true; ip netns del "$ns" 2>/dev/null || true; }
trap cleanup EXIT
ip netns add "$ns"
ip -n "$ns" link set lo up
ip -n "$ns" link add zt0 type veth peer name zt1
ip -n "$ns" link set zt0 up
ip -n "$ns" link set zt1 up
ip netns exec "$ns" "$@"
