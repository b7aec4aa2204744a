#!/bin/bash
# Rendered Word originals in the desktop app's own web view (run it inside xvfb-run): two .docx
# files dropped on the home screen open in the original pair view, and the left pane shows the
# drawn page (dark text on a white page) instead of staying at "正在绘制…". The web view must let
# the drawing's isolated frame load.
#   word_original.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "word original" "$@"
fixtures=$(cd "$here/../fixtures/word" && pwd)

export QUILLO_WEB_CONSOLE=1
start_app "$app" "$work"
wait_home_drawn "$artifacts/desktop-word-home.png"
drop_files "$work" "$fixtures/edits_a.docx" "$fixtures/edits_b.docx"
# The compare screen is up once the toolbar's view switch ("原件对照 …") is drawn; then the left
# pane, below the versions header, must show a white page with lines of dark text.
wait_area "$artifacts/desktop-word-compare.png" 200x24+630+17 'min < 0.5' ||
  fail "the dropped documents did not open the comparison"
wait_area "$artifacts/desktop-word-original.png" 360x240+90+254 'min < 0.35 && mean > 0.8' ||
  fail "the left original was not drawn"
echo "desktop word original: ok"
