#!/bin/bash
# A real file drop on the desktop app under an X server (run it inside xvfb-run): a tiny GTK
# drag source, driven by xdotool, drags two text files onto the home screen's slots; the app
# reads them and switches to the comparison, so the slot area empties (screenshots kept).
#   home_drop.sh <quillo binary> <artifact dir>
set -u
app=$1
artifacts=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$artifacts"
work=$(mktemp -d)
log="$artifacts/desktop-home-drop.log"
pid=""
source_pid=""
trap 'kill $source_pid $pid 2>/dev/null; wait $source_pid $pid 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "desktop home drop: $*"; echo "--- app log:"; cat "$log"; exit 1; }

cc -o "$work/drag_source" "$here/drag_source.c" $(pkg-config --cflags --libs gtk4) ||
  fail "cannot build the drag source"
printf '第一行\n共同的一行\n' >"$work/left.txt"
printf '第一行（改）\n共同的一行\n' >"$work/right.txt"

HOME=$work XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config \
  WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 "$app" >"$log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 60); do
  window=$(xdotool search --name '^Quillo · 织痕$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || fail "no window titled 'Quillo · 织痕' appeared"
xdotool windowmove --sync "$window" 0 0

# Gray minimum and mean of the slot area (window coordinates, below the header bar).
slot_area() {
  import -window "$window" "$1" 2>/dev/null || return 1
  convert "$1" -crop 760x120+60+300 -colorspace Gray -format '%[fx:minima] %[fx:mean]' info: 2>/dev/null
}

# The home screen is drawn once its slots show dark text on the light page.
loaded=""
for _ in $(seq 1 40); do
  sleep 0.5
  stats=$(slot_area "$artifacts/desktop-home-before.png") || continue
  if awk -v s="$stats" 'BEGIN { split(s, v, " "); exit !(v[1] < 0.3) }'; then loaded=yes; break; fi
done
[ -n "$loaded" ] || fail "the home screen's slots were not drawn (gray min/mean: $stats)"

"$work/drag_source" "$work/left.txt" "$work/right.txt" >>"$log" 2>&1 &
source_pid=$!
drag=""
for _ in $(seq 1 40); do
  drag=$(xdotool search --name '^quillo-drag-source$' 2>/dev/null | head -1)
  [ -n "$drag" ] && break
  sleep 0.25
done
[ -n "$drag" ] || fail "the drag source window did not appear"
xdotool windowmove --sync "$drag" 1400 80
sleep 0.5

# Press on the source, move in small steps so the drag starts, and release over slot B.
xdotool mousemove --sync 1480 140 mousedown 1
for x in 1470 1440 1380 1200 1000 800 720 700; do
  xdotool mousemove --sync "$x" 330
  sleep 0.1
done
sleep 0.5
xdotool mouseup 1

# Both files are read and the comparison starts: the slot area is empty page.
switched=""
for _ in $(seq 1 40); do
  sleep 0.5
  stats=$(slot_area "$artifacts/desktop-home-after.png") || continue
  if awk -v s="$stats" 'BEGIN { split(s, v, " "); exit !(v[1] > 0.8) }'; then switched=yes; break; fi
done
[ -n "$switched" ] || fail "the drop did not start a comparison (slot area gray min/mean: $stats)"
echo "desktop home drop: ok"
