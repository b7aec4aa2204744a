#!/bin/sh
# run_fuzz.sh <fuzzer> <seed dir> <work dir> <seconds>: runs a libFuzzer target from a fresh
# copy of its seeds (new inputs go to the work folder, never into the committed seeds) for a
# bounded time. A finding fails the run and is left in the work folder.
set -eu
fuzzer=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus"
cd "$work"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" "$seeds"
