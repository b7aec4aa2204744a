#!/bin/bash
# A real file drop on the desktop app under an X server (run it inside xvfb-run): a tiny GTK
# drag source, driven by xdotool, drags two text files onto the home screen's slots; the app
# reads them and switches to the comparison, so the slot area empties (screenshots kept).
#   home_drop.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "home drop" "$@"

printf '第一行\n共同的一行\n' >"$work/left.txt"
printf '第一行（改）\n共同的一行\n' >"$work/right.txt"

start_app "$app" "$work"
wait_home_drawn "$artifacts/desktop-home-before.png"
drop_files "$work" "$work/left.txt" "$work/right.txt"

# Both files are read and the comparison starts: the slot area is empty page.
wait_area "$artifacts/desktop-home-after.png" 760x120+60+254 'min > 0.8' ||
  fail "the drop did not start a comparison"
echo "desktop home drop: ok"
