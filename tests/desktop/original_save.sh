#!/bin/bash
# Saving an original that has no path, in the desktop app (run it inside xvfb-run): two .docx
# put on the X clipboard are pasted as versions A and B (no path, bytes held by the core); in
# the comparison, "下载原件" on the left opens the GTK dialog "保存原件" with the version's name,
# and accepting it writes the very bytes that were pasted.
#   original_save.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "original save" "$@"
fixtures=$(cd "$here/../fixtures/word" && pwd)
docx=application/vnd.openxmlformats-officedocument.wordprocessingml.document

mkdir -p "$work/out"
cd "$work/out" || fail "no output directory"
start_app "$app" "$work"
wait_home_drawn "$artifacts/desktop-original-home.png"
paste_clip -t "$docx" -i "$fixtures/edits_a.docx"
paste_clip -t "$docx" -i "$fixtures/edits_b.docx"
wait_area "$artifacts/desktop-original-compare.png" 200x24+630+17 'min < 0.5' ||
  fail "the pasted documents did not open the comparison"

xdotool mousemove --window "$window" 195 72 click 1
dialog=$(wait_dialog 保存原件 "$artifacts/desktop-original-dialog.png") || exit 1
xdotool windowfocus --sync "$dialog" key Return
saved="$work/out/粘贴文件.docx"
wait_file "$saved" || { ls -R "$work/out" >&2; fail "the original was not saved under its name"; }
cmp -s "$saved" "$fixtures/edits_a.docx" || fail "the saved original differs from the pasted bytes"
echo "desktop original save: ok"
