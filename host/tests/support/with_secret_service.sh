#!/bin/sh
# Runs a command against a real Secret Service: a private D-Bus session with gnome-keyring, its login keyring
# unlocked, in a throw-away home folder so the user's own keyrings are never touched. Everything it started ends
# with the session.
set -eu
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/run" "$scratch/data" "$scratch/config"
chmod 700 "$scratch/run"
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export ZELMO_SECRET_SERVICE=1
status=0
dbus-run-session -- sh -c '
  printf "%s" "zelmo-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
  exec "$@"' with_secret_service "$@" || status=$?
exit "$status"
