#!/bin/bash
# Runs the PDF reader beside its peers on documents pdf_bench writes, and prints ratios
# (ours ÷ peer, below 1 means ours is faster). Only ratios within one run mean anything.
#
#   text   a 50-page text-only PDF: readPdfPages (in-process, best of rounds) against
#          `pdftotext` on the same file (best of rounds). No page is recognised or drawn.
#   scan   one 300-dpi scanned page of English and Chinese: pdf_bench in a new process each
#          round (cold: creating the engine included, like every command-line run) and
#          readPdfPages again in one process (warm), against the `tesseract`
#          command line on the same picture, one OpenMP thread (OMP_THREAD_LIMIT=1), the same
#          language data (eng+chi_sim), LSTM only, single-block segmentation (--psm 6).
#   memory a 500-page text-only PDF read once: peak resident memory from /usr/bin/time -v.
#
# Usage: bench/pdf_vs_peers.sh <build dir> [rounds]
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-5}
bench=$build/bin/pdf_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

best_of() {  # best_of <rounds> <command...>: the least wall time in ms
  local n=$1 best=
  shift
  for ((i = 0; i < n; i++)); do
    local begin end ms
    begin=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(((end - begin) / 1000000))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
  done
  echo "$best"
}
ratio() { python3 -c "print(f'{$1 / max($2, 0.001):.2f}')"; }

"$bench" text 50 "$work/text50.pdf"
"$bench" text 500 "$work/text500.pdf"
"$bench" scan "$work/scan.pdf" "$work/scan.png"

read -r ours pages lines recognised _ < <("$bench" read "$work/text50.pdf" "$rounds")
peer=$(best_of "$rounds" pdftotext "$work/text50.pdf" "$work/text50.txt")
echo "text 50 pages: ours ${ours} ms ($pages pages, $lines lines, $recognised recognised)," \
  "pdftotext ${peer} ms, ratio $(ratio "$ours" "$peer")"

scan_rounds=$(((rounds + 1) / 2))
read -r warm _ slines _ _ < <("$bench" read "$work/scan.pdf" "$scan_rounds")
cold=$(best_of "$scan_rounds" "$bench" read "$work/scan.pdf" 1)  # a new process each, as the peer
peer=$(best_of "$scan_rounds" env OMP_THREAD_LIMIT=1 tesseract "$work/scan.png" - \
  -l eng+chi_sim --oem 1 --psm 6)
echo "scan 1 page: ours ${cold} ms cold (engine created), ${warm} ms warm ($slines lines)," \
  "tesseract ${peer} ms, ratio cold $(ratio "$cold" "$peer"), warm $(ratio "$warm" "$peer")"

rss=$(/usr/bin/time -v "$bench" read "$work/text500.pdf" 1 2>&1 >/dev/null |
  awk -F': ' '/Maximum resident/ {print $2}')
echo "text 500 pages: peak memory $((rss / 1024)) MB (limit 300 MB)"
