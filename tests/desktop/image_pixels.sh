#!/bin/bash
# A picture pair dropped on the desktop app (under an X server, run it inside xvfb-run): the
# curtain view draws both pictures; the pixel view shows the difference picture the web view
# loads from the app scheme's served-image route, whose changed rows are the translucent blue
# (screenshots kept).
#   image_pixels.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "image pixels" "$@"

# 200×100 against 200×120 (scripts/fixtures/make_image_pair.sh).
cp "$here/../fixtures/images/before.png" "$here/../fixtures/images/after.png" "$work/"

start_app "$app" "$work"
wait_home_drawn "$artifacts/desktop-image-home.png"
drop_files "$work" "$work/before.png" "$work/after.png"

# The pictures sit at the top of the results, centred in them: the canvas at 412,110 (200×120),
# the right picture's 20 added white rows at its foot (crossed by the curtain's slider).
rows=180x12+422+214
wait_area "$artifacts/desktop-image-curtain.png" "$rows" 'mean > 0.95' ||
  fail "the curtain view did not draw the right picture's white rows"

# The toolbar's view switch: "像素差异" is its third item.
xdotool mousemove --window "$window" 808 23 click 1
# Blue over red in the changed rows: the difference picture arrived through the scheme.
blue_over_red() {
  import -window "$window" "$1" 2>/dev/null || return 1
  convert "$1" -crop "$rows" -format '%[fx:mean.b - mean.r]' info: 2>/dev/null
}
for _ in $(seq 1 40); do
  sleep 0.5
  shade=$(blue_over_red "$artifacts/desktop-image-pixel.png") || continue
  awk -v s="$shade" 'BEGIN { exit !(s > 0.5) }' && { echo "desktop image pixels: ok"; exit 0; }
done
fail "the pixel view showed no difference picture (blue − red: ${shade:-none})"
