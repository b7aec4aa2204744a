# Shared steps of the desktop tests (sourced; run inside an X server such as xvfb-run):
# starting the app in a throw-away home, waiting for its window and for the home screen, and
# dropping files onto it with a real GTK drag source driven by xdotool.
# A test starts with `begin_desktop_test "<name>" "$@"`.

app_pid=""
source_pid=""
clip_pid=""
window=""

# start_app <quillo binary> <home dir> [arguments...]: starts the app with its data under
# <home dir> (and the arguments on its command line), waits for the main window and moves it
# to the screen's top-left corner.
start_app() {
  local program=$1 home=$2
  shift 2
  local attempt
  for attempt in 1 2 3; do
    HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
      WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 "$program" "$@" >"$log" 2>&1 &
    app_pid=$!
    wait_window "$app_pid" && return 0
    # An X server that refused the connection (busy or resetting) is the machine's fault, not
    # the app's: start again once the display answers.
    grep -q "cannot open display" "$log" && [ "$attempt" -lt 3 ] || break
    echo "desktop test: the app could not open the display (attempt $attempt), starting it again"
    wait "$app_pid" 2>/dev/null
    for _ in $(seq 1 20); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && break
      sleep 0.5
    done
  done
  fail "no window titled 'Quillo · 织痕' appeared"
}

# wait_window [pid]: waits up to 30 s for the first window titled like the app's, sets `window`
# to it and moves it to the screen's top-left corner; fails (status 1) when none appears, or
# as soon as the process <pid> has ended without one.
wait_window() {
  window=""
  for _ in $(seq 1 60); do
    window=$(xdotool search --name '^Quillo · 织痕$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    [ -n "${1:-}" ] && ! kill -0 "$1" 2>/dev/null && return 1
    sleep 0.5
  done
  [ -n "$window" ] || return 1
  xdotool windowmove --sync "$window" 0 0
}

# close_and_wait <window id> <pid>: closes the window, waits up to 10 s for the process <pid>
# (a child of the test) to end and answers its exit status; fails when it goes on running.
close_and_wait() {
  close_window "$1"
  for _ in $(seq 1 20); do
    kill -0 "$2" 2>/dev/null || break
    sleep 0.5
  done
  kill -0 "$2" 2>/dev/null && fail "process $2 still runs after its window closed"
  wait "$2"
}

stop_app() {
  kill $clip_pid $source_pid $app_pid 2>/dev/null
  wait $clip_pid $source_pid $app_pid 2>/dev/null
}

# close_window <window id>: asks the window to close, as its title bar's close button does
# (WM_DELETE_WINDOW; Xvfb runs no window manager that would send it).
close_window() {
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  [ -x "$work/close_window" ] || cc -o "$work/close_window" "$here/close_window.c" -lX11 ||
    fail "cannot build close_window"
  "$work/close_window" "$1"
}

# Gray minimum and mean of a part of the window: area_stats <png> <geometry WxH+X+Y>.
area_stats() {
  import -window "$window" "$1" 2>/dev/null || return 1
  convert "$1" -crop "$2" -colorspace Gray -format '%[fx:minima] %[fx:mean]' info: 2>/dev/null
}

# wait_area <png> <geometry> <awk condition on min and mean>: polls for up to 20 s.
wait_area() {
  local stats=""
  for _ in $(seq 1 40); do
    sleep 0.5
    stats=$(area_stats "$1" "$2") || continue
    if awk -v s="$stats" "BEGIN { split(s, v, \" \"); min = v[1]; mean = v[2]; exit !($3) }"; then
      return 0
    fi
  done
  echo "gray min/mean: $stats"
  return 1
}

# wait_compared <png>: the comparison screen is shown: its view switch ("并排" …) is drawn in
# the middle of the toolbar, which is empty on the home screen and while the page loads.
wait_compared() {
  wait_area "$1" 120x28+652+10 'min < 0.3'
}

# The home screen is drawn once its slots show dark text on the light page.
wait_home_drawn() {
  wait_area "$1" 760x120+60+254 'min < 0.3' || fail "the home screen's slots were not drawn"
}

# drop_files <work dir> <file...>: builds the drag source, drags the files from it and drops
# them on slot B of the home screen.
drop_files() {
  local work=$1 here
  shift
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  cc -o "$work/drag_source" "$here/drag_source.c" $(pkg-config --cflags --libs gtk4) ||
    fail "cannot build the drag source"
  "$work/drag_source" "$@" >>"$log" 2>&1 &
  source_pid=$!
  local drag=""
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
    xdotool mousemove --sync "$x" 284
    sleep 0.1
  done
  sleep 0.5
  xdotool mouseup 1
}

# paste_clip <xclip arguments...>: puts content on the X clipboard (the arguments say what:
# `[-t TYPE] -i FILE`) and presses the home screen's
# "粘贴". xclip runs in the foreground (-quiet), so it can be stopped, and never holds the
# test's output open; it serves the clipboard until the next paste.
paste_clip() {
  kill $clip_pid 2>/dev/null
  xclip -quiet -selection clipboard "$@" >/dev/null 2>&1 &
  clip_pid=$!
  sleep 0.5
  xdotool mousemove --window "$window" 286 439 click 1
  sleep 1.5
}

# wait_dialog <title> <screenshot>: the id of the dialog window with that title, once drawn
# (call it as `id=$(wait_dialog …) || exit 1`: a failure is reported on standard error).
wait_dialog() {
  local dialog=""
  for _ in $(seq 1 30); do
    dialog=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$dialog" ] && break
    sleep 0.5
  done
  [ -n "$dialog" ] || { import -window root "$2" 2>/dev/null; fail "no dialog \"$1\" appeared" >&2; }
  sleep 1
  import -window root "$2" 2>/dev/null
  echo "$dialog"
}

# wait_file <path>: waits up to 10 s for a non-empty file.
wait_file() {
  for _ in $(seq 1 20); do
    [ -s "$1" ] && return 0
    sleep 0.5
  done
  return 1
}

# copy_summary_is <text>: presses "复制摘要" at the foot of the review sidebar and waits until
# the system clipboard holds exactly <text>.
copy_summary_is() {
  local WIDTH HEIGHT X Y SCREEN summary=""
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" $((WIDTH - 217)) $((HEIGHT - 53)) click 1
  for _ in $(seq 1 20); do
    sleep 0.5
    summary=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) && [ "$summary" = "$1" ] && return 0
  done
  fail "clipboard holds: $summary"
}

# begin_desktop_test <name> <quillo binary> <artifact dir>: the common start of a desktop test.
# Sets `app`, `artifacts`, `work` (a throw-away folder, also the app's home) and `log`
# (artifacts/desktop-<name, dashed>.log); `fail` prints its reason and the app's log and exits 1;
# at exit the app is stopped and `work` removed.
begin_desktop_test() {
  test_name=$1
  app=$(realpath "$2")
  artifacts=$(realpath -m "$3")
  mkdir -p "$artifacts"
  work=$(mktemp -d)
  log="$artifacts/desktop-${test_name// /-}.log"
  trap 'stop_app; rm -rf "$work"' EXIT
}

fail() {
  echo "desktop $test_name: $*"
  echo "--- app log:"
  cat "$log"
  exit 1
}
