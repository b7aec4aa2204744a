#!/bin/bash
# The system clipboard in the desktop app (run it inside xvfb-run): two texts put on the X
# clipboard with xclip are taken by the home screen's "粘贴" button as versions A and B, which
# starts their comparison; "复制摘要" then puts the review summary, titled with both pasted
# names, back on the clipboard.
#   clipboard.sh <quillo binary> <artifact dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "clipboard" "$@"

start_app "$app" "$work"
wait_home_drawn "$artifacts/desktop-clipboard-home.png"

paste_clip -i <(printf '%s' $'粘贴的第一行\n共同的一行\n')
paste_clip -i <(printf '%s' $'粘贴的第一行（改）\n共同的一行\n')
wait_area "$artifacts/desktop-clipboard-compare.png" 760x120+60+254 'min > 0.8' ||
  fail "two pasted texts did not start a comparison"

copy_summary_is "$(printf '审阅报告 · 粘贴文本 A.txt ⇄ 粘贴文本 B.txt\n认可（0）\n（无）\n存疑（0）\n（无）')"
echo "desktop clipboard: ok"
