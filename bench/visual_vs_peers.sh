#!/bin/bash
# Runs the visual check of PDF page pairs beside its peer on the same two documents and prints
# the ratio (ours ÷ peer; below 1 means ours is faster).
#
# Documents: two generated A4 PDFs (visual_bench write) of text, rules and shaded boxes; the
# right one has a coloured box more on every tenth page and a changed line on every
# twenty-fifth. A4 at the check's scale of 1.5 is 893 × 1263 pixels, the size `-r 108` gives.
# Peer: `pdftoppm -r 108` of both documents into PPM files, then
# `compare -metric AE left right null:` for every page pair, one after the other.
# Ours: visual_bench check — both files read and every pair drawn and compared in-process, one
# pair's bitmaps at a time. Each side runs `rounds` times and its best run counts.
# Only ratios within one run mean anything: the machine is shared.
# Usage: bench/visual_vs_peers.sh <build dir> [pages] [rounds]
set -euo pipefail
build=${1:?usage: bench/visual_vs_peers.sh <build dir> [pages] [rounds]}
pages=${2:-100}
rounds=${3:-3}
bench="$build/bench/visual_bench"
[ -x "$bench" ] || bench="$build/bin/visual_bench"
for tool in pdftoppm compare; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bench" write "$pages" "$dir/left.pdf" "$dir/right.pdf"

peer_run() {
  rm -rf "$dir/peer" && mkdir "$dir/peer"
  pdftoppm -r 108 "$dir/left.pdf" "$dir/peer/l"
  pdftoppm -r 108 "$dir/right.pdf" "$dir/peer/r"
  local changed=0 left right
  for left in "$dir"/peer/l-*.ppm; do
    right="$dir/peer/r-${left##*/l-}"
    local ae
    ae=$(compare -metric AE "$left" "$right" null: 2>&1 || true)
    [ "${ae%% *}" != "0" ] && changed=$((changed + 1))
  done
  echo "$changed"
}

best_peer= peer_changed=
for _ in $(seq "$rounds"); do
  start=$(date +%s%N)
  peer_changed=$(peer_run)
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$best_peer" ] || [ "$ms" -lt "$best_peer" ]; then best_peer=$ms; fi
done
best_ours= ours_line=
for _ in $(seq "$rounds"); do
  read -r ms pairs changed peak < <("$bench" check "$dir/left.pdf" "$dir/right.pdf")
  ms=${ms%.*}
  if [ -z "$best_ours" ] || [ "$ms" -lt "$best_ours" ]; then
    best_ours=$ms
    ours_line="$pairs pairs, $changed with changed pixels, peak resident ${peak} MiB"
  fi
done
echo "peer pdftoppm -r 108 ×2 + compare -metric AE ×$pages: ${best_peer} ms, $peer_changed pairs differ"
echo "ours checkPdfPages: ${best_ours} ms, $ours_line"
awk -v o="$best_ours" -v p="$best_peer" 'BEGIN { printf "ratio ours/peer: %.3f\n", o / p }'
