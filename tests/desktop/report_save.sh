#!/bin/bash
# Saving a review report from the desktop app through the host's own save dialog (run it inside
# xvfb-run): two dropped files are compared, "导出审阅报告" → "Markdown（.md）" opens the GTK
# save dialog titled "保存报告" with the report's default name; accepting it writes the report
# there, in UTF-8; cancelling the dialog for the HTML format writes nothing. "复制摘要" puts the
# summary on the system clipboard (read back with xclip).
#   report_save.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "report save" "$@"

printf '第一行\n共同的一行\n' >"$work/left.txt"
printf '第一行（改）\n共同的一行\n' >"$work/right.txt"
mkdir -p "$work/out"

# The dialog starts in the app's working directory.
cd "$work/out" || fail "no output directory"
start_app "$app" "$work"
wait_home_drawn "$artifacts/desktop-report-home.png"
drop_files "$work" "$work/left.txt" "$work/right.txt"
wait_area "$artifacts/desktop-report-compare.png" 760x120+60+254 'min > 0.8' ||
  fail "the drop did not start a comparison"
kill $source_pid 2>/dev/null

eval "$(xdotool getwindowgeometry --shell "$window")"
# open_export_menu: the menu button sits at the right of the sidebar's foot.
open_export_menu() {
  xdotool mousemove --window "$window" $((WIDTH - 80)) $((HEIGHT - 53)) click 1
  sleep 0.5
}

# Markdown: the first menu item has focus; the dialog offers the default name; Enter saves.
open_export_menu
xdotool key Return
dialog=$(wait_dialog 保存报告 "$artifacts/desktop-report-dialog.png") || exit 1
xdotool windowfocus --sync "$dialog" key Return
expected="$work/out/审阅报告 · left.txt ⇄ right.txt.md"
wait_file "$expected" || { ls -R "$work" >&2; fail "the report was not saved under its default name"; }
head -1 "$expected" | grep -qx '# 审阅报告 · left\.txt ⇄ right\.txt' || fail "unexpected title line: $(head -1 "$expected")"
grep -qx '已判断 0 / 1 · 认可 0 · 存疑 0 · 未判断 1' "$expected" || fail "no progress line in the saved report"
grep -qx '## 第 1 行' "$expected" || fail "no item section in the saved report"

# HTML, cancelled: nothing is written.
before=$(find "$work" -newer "$expected" -type f | grep -v '/cache/\|/data/' | wc -l)
open_export_menu
xdotool key Down Return
dialog=$(wait_dialog 保存报告 "$artifacts/desktop-report-dialog.png") || exit 1
xdotool windowfocus --sync "$dialog" key Escape
sleep 2
after=$(find "$work" -newer "$expected" -type f | grep -v '/cache/\|/data/' | wc -l)
[ "$after" -eq "$before" ] || fail "cancelling the save dialog wrote a file"
ls "$work/out" | grep -q '\.html$' && fail "cancelling the save dialog wrote a report"
# Copy: the summary reaches the window's clipboard.
copy_summary_is "$(printf '审阅报告 · left.txt ⇄ right.txt\n认可（0）\n（无）\n存疑（0）\n（无）')"
echo "desktop report save: ok"
