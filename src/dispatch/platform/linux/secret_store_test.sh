#!/bin/bash
# The keyring tests: against gnome-keyring in a private session bus, its login keyring made and
# unlocked with a throwaway password given on standard input; then with a session bus that can
# start no Secret Service; then with no session bus at all. Nothing here needs an X server.
set -euo pipefail
tests="$1"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The daemon runs in the foreground as our child, so it is stopped and reaped here.
dbus-run-session -- bash -c '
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
  "$1" --gtest_filter="SecretService.*" || status=$?
  kill "$daemon" && wait "$daemon" 2>/dev/null || true
  exit "$status"' keyring "$tests"

# A bus without service files: the Secret Service cannot be started on demand.
cat >"$home/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$home</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-run-session --config-file="$home/bus.conf" -- "$tests" --gtest_filter="NoSecretService.*"

env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
  "$tests" --gtest_filter="NoSecretService.*"
