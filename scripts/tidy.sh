#!/bin/bash
# clang-tidy over our C++ sources with warnings as errors, using the build's compile commands.
#   tidy.sh <build dir>
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
log=$(mktemp)
status=0
git ls-files 'src/*.cpp' 'tools/*.cpp' | grep -v -E '_(test|fuzz)\.cpp$' |
  xargs -P 2 -n 8 clang-tidy -p "$build" --quiet --warnings-as-errors='*' >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log"
rm -f "$log"
exit $status
