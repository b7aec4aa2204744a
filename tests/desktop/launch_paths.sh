#!/bin/bash
# The app started with paths under an X server and a private session bus: `quillo a.md b.md`
# (relative to its working folder) opens with the pair compared, as if dropped on the home
# screen. A second `quillo` while it runs opens its window in the same process, waits until that
# window is closed and then exits 0.
#   launch_paths.sh <quillo binary> <artifact dir>
set -u
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "launch paths" "$@"

printf '# 标题\n第一行\n共同的一行\n' >"$work/a.md"
printf '# 标题\n第一行（改）\n共同的一行\n' >"$work/b.md"

cd "$work"
start_app "$app" "$work" a.md b.md
wait_compared "$artifacts/desktop-launch-first.png" || fail "the paths were not compared"
grep -q "window main opened" "$log" || fail "the first window is not labelled main"

# A second invocation reaches the running app, which opens compare-1 for it.
HOME=$work "$app" "$work/b.md" "$work/a.md" >"$work/second.log" 2>&1 &
second=$!
for _ in $(seq 1 40); do
  grep -q "window compare-1 opened" "$log" && break
  sleep 0.5
done
grep -q "window compare-1 opened" "$log" || fail "the second invocation opened no window in the app"
count=$(xdotool search --name '^Quillo · 织痕$' | wc -l)
[ "$count" -eq 2 ] || fail "expected 2 windows, found $count"
sleep 2
kill -0 "$second" 2>/dev/null || fail "the second invocation returned before its window closed"

# Closing its window ends the second invocation, with status 0; the app keeps running.
newest=$(xdotool search --name '^Quillo · 织痕$' | grep -v "^$window\$" | head -1)
close_and_wait "$newest" "$second"
status=$?
[ "$status" -eq 0 ] || fail "the second invocation exited $status: $(cat "$work/second.log")"
kill -0 "$app_pid" 2>/dev/null || fail "the app ended with the second window"

echo "desktop launch paths: ok"
