#!/bin/bash
# Runs a command in a private session bus with its own Secret Service (gnome-keyring, its login
# keyring made and unlocked with a throwaway password on standard input) and a throwaway home,
# so that preset keys written by quillo-bridge land in a keyring that is removed afterwards.
#   keyring_session.sh <command> [arguments…]
set -euo pipefail

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The daemon runs in the foreground as our child, so it is stopped and reaped here.
exec dbus-run-session -- bash -c '
  head -c 18 /dev/urandom | base64 |
    gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
  daemon=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true" && break
    sleep 0.1
  done
  status=0
  "$@" || status=$?
  kill "$daemon" && wait "$daemon" 2>/dev/null || true
  exit "$status"' keyring "$@"
