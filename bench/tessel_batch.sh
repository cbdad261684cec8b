#!/usr/bin/env bash
# Times `tessel number-to-text` over 1,000,000 lines of random 32-bit numbers.
# Usage: bench/tessel_batch.sh [build dir]   (default build/release)
set -euo pipefail
build=${1:-build/release}
source "$(dirname "$0")/bounded.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 -c '
import random
random.seed(7)
print("\n".join(str(random.randint(-2**31, 2**31 - 1)) for _ in range(1000000)))
' > "$work/numbers.txt"
best=999
for run in 1 2 3; do
  start=$(date +%s.%N)
  bounded 60 "$build/bin/tessel" number-to-text < "$work/numbers.txt" > "$work/words.txt"
  end=$(date +%s.%N)
  best=$(python3 -c "print(min($best, $end - $start))")
done
lines=$(wc -l < "$work/words.txt")
printf 'tessel number-to-text: %s lines, best of 3: %.3f s (goal: under 0.5 s)\n' "$lines" "$best"
