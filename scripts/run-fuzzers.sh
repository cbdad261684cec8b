#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target, each from the corpus kept
# in the repository (fuzz-corpora/NAME).
# Usage: scripts/run-fuzzers.sh [SECONDS]          short runs (default 10 s each, CI):
#                                                  new inputs stay in build/fuzz/corpus
#        scripts/run-fuzzers.sh --long [SECONDS]   long runs (default 3600 s each): the
#                                                  repository's corpora take in what the
#                                                  run found, merged to a minimal set
# Prints the executions of each target; a finding stops the script (exit 1).
set -euo pipefail
cd "$(dirname "$0")/.."
long=false
if [ "${1:-}" = "--long" ]; then
  long=true
  shift
fi
seconds=${1:-$($long && echo 3600 || echo 10)}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
kept=fuzz-corpora
for target in build/fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  found=build/fuzz/corpus/$name
  mkdir -p "$found" "$kept/$name"
  echo "-- $name: ${seconds}s"
  # New inputs go to the first folder; the repository's is read as seeds.
  if ! "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/$name-" "$found" "$kept/$name" 2>&1 |
    grep -E '^(stat::number_of_executed_units|SUMMARY|==[0-9]+==ERROR)' |
    sed 's/^stat::number_of_executed_units: */   executions: /'; then
    echo "!! $name found a fault: build/fuzz/$name-*"
    exit 1
  fi
  if $long; then
    "$target" -merge=1 "$kept/$name" "$found" >/dev/null 2>&1
  fi
done
