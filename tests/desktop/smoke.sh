#!/bin/bash
# Desktop smoke test of the real app under an X server (run it inside xvfb-run):
# the main window titled "Quillo · 织痕" shows the loaded UI (screenshot kept as an artifact),
# and three Ctrl+T presses in the UI open windows labelled compare-1, compare-2 and compare-3.
#   smoke.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "smoke" "$@"

start_app "$app" "$work"

# The page has loaded once its heading is drawn: dark text on the light page.
loaded=""
for _ in $(seq 1 40); do
  sleep 0.5
  import -window "$window" "$artifacts/desktop-main.png" 2>/dev/null || continue
  stats=$(convert "$artifacts/desktop-main.png" -crop 700x260+40+44 -colorspace Gray -format '%[fx:minima] %[fx:mean]' info: 2>/dev/null)
  if awk -v s="$stats" 'BEGIN { split(s, v, " "); exit !(v[1] < 0.3 && v[2] > 0.6) }'; then loaded=yes; break; fi
done
[ -n "$loaded" ] || fail "the main window does not show the loaded UI (gray min/mean: $stats)"

# Each press goes to the main window's page, which asks the host for a new window.
for n in 1 2 3; do
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+t
  for _ in $(seq 1 20); do
    grep -q "window compare-$n opened" "$log" && break
    sleep 0.5
  done
done
grep -q "window main opened" "$log" || fail "main window not labelled 'main'"
for n in 1 2 3; do
  grep -q "window compare-$n opened" "$log" || fail "window compare-$n was not opened"
done
count=$(xdotool search --name '^Quillo · 织痕$' | wc -l)
[ "$count" -eq 4 ] || fail "expected 4 windows titled 'Quillo · 织痕', found $count"
grep -q "window compare-4 opened" "$log" && fail "an extra window was opened"
echo "desktop smoke: ok ($count windows)"
