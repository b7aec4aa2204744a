#!/bin/bash
# The desktop window's chrome under an X server (run it inside xvfb-run): one bar. The window
# is titled "Quillo · 织痕" and adds no header bar of its own, so the page fills the whole
# window (1320 × 840) with its toolbar at the top; the toolbar starts at the left edge (no room
# kept for window buttons that float over it elsewhere). Screenshot kept as an artifact.
#   chrome.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "chrome" "$@"
shot="$artifacts/desktop-chrome.png"

start_app "$app" "$work"
wait_home_drawn "$shot"

title=$(xdotool getwindowname "$window")
[ "$title" = "Quillo · 织痕" ] || fail "window title: $title"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 1320 ] && [ "$HEIGHT" -eq 840 ] || fail "window is ${WIDTH}x$HEIGHT, not the 1320x840 page"

# The toolbar's name (dark text) is drawn somewhere in the window's top rows.
wait_area "$shot" 400x140+0+0 'min < 0.3' || fail "the toolbar was not drawn"
# Down the window's middle (the toolbar is empty there on the home screen): the first row that
# differs from the top row is the toolbar's bottom border, 47 px down when the toolbar is the
# window's first bar.
border=$(convert "$shot" -crop 1x140+700+0 +repage -colorspace Gray -depth 8 txt:- |
  awk -F'[,:() ]+' 'NR > 1 { v = $4 + 0; if (NR == 2) top = v; else if ((v - top) ^ 2 > 100) { print $2; exit } }')
[ "$border" = "47" ] || fail "the toolbar's bottom border is at y=$border, not 47: another bar is above it"
# The toolbar's first mark (the application icon) sits at its 16 px padding.
left=$(convert "$shot" -crop 200x40+0+4 +repage -colorspace Gray -threshold 60% -negate -trim -format '%X' info:)
left=${left#+}
[ "$left" -ge 12 ] && [ "$left" -le 20 ] || fail "the toolbar's content starts at x=$left, not at its 16 px padding"
echo "desktop chrome: ok (border at y=$border, content from x=$left)"
