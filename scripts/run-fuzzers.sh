#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for the given seconds each.
# Usage: scripts/run-fuzzers.sh [SECONDS]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
corpus_root=build/fuzz/corpus
for target in build/fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  mkdir -p "$corpus_root/$name"
  echo "-- $name: ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 "$corpus_root/$name" 2>&1 | tail -1
done
