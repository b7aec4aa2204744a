#!/bin/bash
# A PDF pair from the external corpus in the desktop app (run it inside xvfb-run): the two
# versions of a tagged document (pair H of the corpus: the second paragraph replaced by a link, a
# second page added) given on the command line open compared page by page; once the visual check
# of the page pairs is done the report can be exported, and the saved Markdown lists the page
# items: the edited first page with its line change and the added second page.
#   pdf_pair.sh <quillo binary> <artifact dir>
# Exit 77 (skipped) without a corpus folder named by $QUILLO_CORPUS.
set -u
if [ -z "${QUILLO_CORPUS:-}" ]; then
  echo "skipped: no corpus folder (set QUILLO_CORPUS to one)"
  exit 77
fi
left="$QUILLO_CORPUS/pdf/two_paragraphs.pdf"
right="$QUILLO_CORPUS/pdf/paragraph_and_link.pdf"
[ -f "$left" ] && [ -f "$right" ] || { echo "the corpus has no pair H"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
begin_desktop_test "pdf pair" "$@"
mkdir -p "$work/out"

# The save dialog starts in the app's working directory.
cd "$work/out" || fail "no output directory"
start_app "$app" "$work" "$left" "$right"
# The document views' switch ("原件对照" …) sits left of the text views' one: its current view
# is drawn in dark text in the middle of the toolbar.
wait_area "$artifacts/desktop-pdf-compare.png" 300x28+540+10 'min < 0.3' ||
  fail "the PDF pair was not compared"

eval "$(xdotool getwindowgeometry --shell "$window")"
# The export button at the right of the sidebar's foot stays disabled while page pairs await
# their visual check: press it until its menu opens the save dialog.
expected="$work/out/审阅报告 · two_paragraphs.pdf ⇄ paragraph_and_link.pdf.md"
dialog=""
for _ in $(seq 1 20); do
  xdotool mousemove --window "$window" $((WIDTH - 80)) $((HEIGHT - 53)) click 1
  sleep 0.5
  xdotool key Return
  dialog=$(xdotool search --name '^保存报告$' 2>/dev/null | head -1)
  [ -n "$dialog" ] && break
  sleep 1
done
[ -n "$dialog" ] || {
  import -window root "$artifacts/desktop-pdf-export.png" 2>/dev/null
  fail "the report could not be exported"
}
sleep 1
xdotool windowfocus --sync "$dialog" key Return
wait_file "$expected" || { ls -R "$work/out" >&2; fail "the report was not saved under its default name"; }
cp "$expected" "$artifacts/desktop-pdf-report.md"
# The title is inline Markdown: its underscores are escaped.
grep -Fqx '# 审阅报告 · two\_paragraphs.pdf ⇄ paragraph\_and\_link.pdf' "$expected" ||
  fail "unexpected title line: $(head -1 "$expected")"
grep -q '^## 第 1 页 → 第 1 页 · 正文修改 · 第 2 行$' "$expected" || fail "no item for the edited first page"
grep -q '^## — → 第 2 页 · 新增页 · 第 1 行$' "$expected" || fail "no item for the added second page"
grep -qx '已判断 0 / 2 · 认可 0 · 存疑 0 · 未判断 2' "$expected" || fail "no progress line over the two pages"
echo "desktop pdf pair: ok"
