#!/bin/bash
# Two windows of the real app editing the settings at once (run inside xvfb-run, with its own
# keyring): the first window's dialog holds an edit while the second window changes the theme
# with its status bar button; the first window sees the new theme without reloading, and its
# stale save is refused instead of overwriting the theme. Opened again, the dialog starts from
# the stored settings and its save keeps both changes.
#   settings_windows.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "settings windows" "$@"

start_app "$app" "$work"
wait_home_drawn "$work/home.png"
first=$window

# On a busy machine the page may take the first press before its keys are wired: press again
# while no second window has opened.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$first"
  xdotool key ctrl+t
  for _ in $(seq 1 20); do
    grep -q "window compare-[0-9]* opened" "$log" && break 2
    sleep 0.5
  done
done
second=""
for _ in $(seq 1 20); do
  second=$(xdotool search --name '^Quillo · 织痕$' | grep -v "^$first\$" | head -1)
  [ -n "$second" ] && break
  sleep 0.5
done
[ -n "$second" ] || fail "the second window did not open"
xdotool windowmove --sync "$second" 0 0
sleep 2

# Without a window manager a window is brought up by raising and focusing it.
bring_up() {
  xdotool windowraise "$1"
  xdotool windowfocus --sync "$1"
  sleep 0.3
}

# The page's mean gray over the home screen's guide: light or dark palette.
palette() {
  local stats
  stats=$(area_stats "$work/palette.png" 600x60+60+150) || return 1
  awk -v s="$stats" 'BEGIN { split(s, v, " "); print (v[2] < 0.4 ? "dark" : "light") }'
}
wait_palette() {
  window=$1
  bring_up "$1"
  for _ in $(seq 1 20); do
    [ "$(palette)" = "$2" ] && return 0
    sleep 0.5
  done
  return 1
}

# The first window: Ctrl+, opens the dialog; to "默认视图", choose "合并校对" for texts.
open_dialog_choose_merged() {
  bring_up "$first"
  xdotool key ctrl+comma
  sleep 1.5
  # Focus starts on "关闭设置"; the tab row, then the arrow moves to "默认视图".
  xdotool key Tab Right
  sleep 0.5
  xdotool key Tab Tab space
  sleep 0.5
}

# From "合并校对": the other groups' modes (4 + 2 + 3), "取消", then "保存设置".
press_save() {
  for _ in $(seq 1 11); do xdotool key Tab; done
  xdotool key space
  sleep 1.5
}

open_dialog_choose_merged

# Meanwhile the second window switches the theme from "跟随系统" to "浅色", then "深色".
bring_up "$second"
eval "$(xdotool getwindowgeometry --shell "$second")"
xdotool mousemove --window "$second" $((WIDTH - 40)) $((HEIGHT - 14)) click 1
sleep 1
xdotool mousemove --window "$second" $((WIDTH - 40)) $((HEIGHT - 14)) click 1
wait_palette "$second" dark || {
  import -window root "$artifacts/desktop-settings-second.png" 2>/dev/null
  fail "the second window did not turn dark"
}
wait_palette "$first" dark || fail "the first window did not follow the second window's theme"
import -window "$first" "$artifacts/desktop-settings-first-dark.png" 2>/dev/null

# The first window's dialog started before that save: its save is refused and keeps it open.
bring_up "$first"
press_save
import -window "$first" "$artifacts/desktop-settings-stale.png" 2>/dev/null
xdotool key Escape
sleep 1

# Opened again it starts from the stored settings; this save lands.
open_dialog_choose_merged
press_save
sleep 1
stop_app

# What the windows stored, read from the web view's storage after the app has ended.
stored=$(python3 "$here/stored_settings.py" "$work") || fail "no stored settings found under the app's data folder"
echo "stored: $stored"
python3 - "$stored" <<'PY' || fail "an update was lost: $stored"
import json, sys
settings = json.loads(sys.argv[1])
assert settings["theme"] == "dark", settings
assert settings["defaultViews"]["text"] == "uni", settings
# Two theme saves and one dialog save; the refused one changed nothing.
assert settings["revision"] == 3, settings
PY
echo "desktop settings windows: ok"
