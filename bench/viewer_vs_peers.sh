#!/bin/bash
# Time from "two files given" to "their comparison stands on screen", for our desktop app and
# for a peer viewer (meld), on the same Markdown pair, under one X server. Neither program
# says when it has finished drawing, so screen_settle watches the screen and reports when the
# final picture first appeared (the picture then stays unchanged for the settle time).
#   xvfb-run -s '-screen 0 1600x1000x24' bench/viewer_vs_peers.sh <build dir> [lines]
# meld is timed from its launch (the files are its arguments); our app from the release of a
# real drag of the two files onto its home screen. A two-line pair is timed the same way, so
# start-up and the fixed cost of a drop can be told apart from the work a big pair adds.
# VIEWER_FRAMES=<folder> keeps every distinct picture of each timing in <folder>/<program>-<pair>/
# (see screen_settle); VIEWER_ONLY=quillo skips the peer; VIEWER_SETTLE=<seconds> changes how
# long a picture must stay unchanged to be the final one (4 s).
set -eu
build=$(cd "$1" && pwd)
lines=${2:-100000}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
settle=${VIEWER_SETTLE:-4}
for tool in meld xdotool cc; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (apt-get install meld xdotool gcc)" >&2; exit 1; }
done

cc -O2 -o "$work/screen_settle" "$here/screen_settle.c" -lX11
cc -o "$work/drag_source" "$repo/tests/desktop/drag_source.c" $(pkg-config --cflags --libs gtk4)

python3 -c "
import random, sys
sys.path.insert(0, '$here')
from engine_vs_peers import scattered
rng = random.Random(7)
old, new = scattered($lines, rng)
def md(rows):
    return '\n'.join(('# ' + r) if i % 200 == 0 else r for i, r in enumerate(rows)) + '\n'
open('$work/big-left.md', 'w').write(md(old))
open('$work/big-right.md', 'w').write(md(new))
open('$work/small-left.md', 'w').write('第一行\n共同的一行\n')
open('$work/small-right.md', 'w').write('第一行（改）\n共同的一行\n')
"

# No blinking carets or animations: they would keep the screen changing.
for gtk in gtk-3.0 gtk-4.0; do
  mkdir -p "$work/config/$gtk"
  printf '[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n' >"$work/config/$gtk/settings.ini"
done
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
# The web view draws as it does for users (composited; software GL under Xvfb). Its
# non-composited fallback blanks the whole view for a frame once in a while, when the overlay
# scrollbars finish fading, which would be taken for the last change.
export NO_AT_BRIDGE=1
# The app notes the drop and every core call it serves (see VIEWER_FRAMES for where they go).
export QUILLO_TRACE_INVOKES=1

wait_settled() { "$work/screen_settle" 2 120 1 >/dev/null || { echo "screen never settled" >&2; exit 1; }; }

# The watcher of one timing, keeping its pictures when VIEWER_FRAMES asks for them.
watch_screen() {
  local frames=""
  if [ -n "${VIEWER_FRAMES:-}" ]; then frames=$VIEWER_FRAMES/$1; mkdir -p "$frames"; fi
  SCREEN_SETTLE_DUMP=$frames "$work/screen_settle" $settle 600 >"$work/$1.time"
}

time_meld() {
  local name=$1
  watch_screen "meld-$name" &
  local watcher=$!
  meld "$work/$name-left.md" "$work/$name-right.md" >/dev/null 2>&1 &
  local meld_pid=$!
  pids+=("$meld_pid")
  wait "$watcher" || { echo "meld $name: no settled screen within 600 s" >&2; exit 1; }
  kill "$meld_pid"; wait "$meld_pid" 2>/dev/null || true
  wait_settled
  cut -d' ' -f1 "$work/meld-$name.time"
}

time_quillo() {
  local name=$1
  "$build/bin/quillo" >"$work/quillo-$name.log" 2>&1 &
  local app=$!
  pids+=("$app")
  local window=""
  for _ in $(seq 1 120); do
    window=$(xdotool search --name '^Quillo · 织痕$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.5
  done
  [ -n "$window" ] || { echo "no app window" >&2; exit 1; }
  xdotool windowmove --sync "$window" 0 0
  "$work/drag_source" "$work/$name-left.md" "$work/$name-right.md" >/dev/null 2>&1 &
  local source=$!
  pids+=("$source")
  local drag=""
  for _ in $(seq 1 40); do
    drag=$(xdotool search --name '^quillo-drag-source$' 2>/dev/null | head -1) && [ -n "$drag" ] && break
    sleep 0.25
  done
  xdotool windowmove --sync "$drag" 1400 80
  wait_settled
  xdotool mousemove --sync 1480 140 mousedown 1
  for x in 1470 1440 1380 1200 1000 800 720 700; do xdotool mousemove --sync "$x" 330; sleep 0.1; done
  sleep 0.5
  watch_screen "quillo-$name" &
  local watcher=$!
  xdotool mouseup 1
  wait "$watcher" || { echo "quillo $name: no settled screen within 600 s" >&2; exit 1; }
  kill "$source" "$app"; wait "$source" "$app" 2>/dev/null || true
  [ -z "${VIEWER_FRAMES:-}" ] || cp "$work/quillo-$name.log" "$VIEWER_FRAMES/quillo-$name/app.log"
  wait_settled
  cut -d' ' -f1 "$work/quillo-$name.time"
}

if [ "${VIEWER_ONLY:-}" = quillo ]; then
  printf 'two-line pair on screen %7.2fs\n' "$(time_quillo small)"
  printf '%s-line pair on screen %7.2fs\n' "$lines" "$(time_quillo big)"
  exit 0
fi
meld_small=$(time_meld small)
meld_big=$(time_meld big)
quillo_small=$(time_quillo small)
quillo_big=$(time_quillo big)

printf 'pair: %s lines of Markdown, ~1 %% of lines edited\n' "$lines"
printf '%-34s %8s %8s\n' '' 'meld' 'Quillo'
printf '%-34s %7.2fs %7.2fs\n' 'two-line pair on screen' "$meld_small" "$quillo_small"
printf '%-34s %7.2fs %7.2fs\n' "$lines-line pair on screen" "$meld_big" "$quillo_big"
awk -v a="$meld_big" -v b="$meld_small" -v c="$quillo_big" -v d="$quillo_small" 'BEGIN {
  printf "%-34s %7.2fs %7.2fs   (ratio Quillo/meld %.2f)\n", "added by the big pair", a - b, c - d, (c - d) / (a - b) }'
