#!/usr/bin/env bash
# 0-, 3- and 30-row batches by quillmoor against the same batches scripted with
# playwright-core over Debian's chromium, both against the local site, both
# counted by the clock from the process's start to its exit. Prints both
# ratios quillmoor / script, the ratio per row and the time outside the rows
# (a batch of no rows: start-up, the home page and shutdown alone).
# With an earlier build its quillmoor runs the same batches in the same run,
# for figures before and after side by side.
# Installs chromium and playwright-core (into bench/playwright) when missing.
# Usage: bench/compare_playwright.sh [build dir] [earlier build dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
earlier=${2:-}
source bench/bounded.sh
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed' ||
  DEBIAN_FRONTEND=noninteractive bounded 900 apt-get install -y -q --no-install-recommends chromium >/dev/null
command -v npm >/dev/null ||
  DEBIAN_FRONTEND=noninteractive bounded 900 apt-get install -y -q nodejs npm >/dev/null
[ -d bench/playwright/node_modules/playwright-core ] ||
  (cd bench/playwright && bounded 600 npm install --no-audit --no-fund >/dev/null)

source bench/local_site.sh

# The sample's rows, 0, 3 and repeated to 30, without pictures (the script sends none).
/usr/bin/python3 - "$work" <<'PY'
import sys, xlwt
sample = [("Texas > Austin", "austin.seller@example.com"),
          ("Ontario > Toronto", "toronto.seller@example.com"),
          ("California > San Diego", "sandiego.seller@example.com")]
for rows in (0, 3, 30):
    book = xlwt.Workbook(); sheet = book.add_sheet("Ads")
    sheet.write(0, 0, "City"); sheet.write(0, 1, "E-mail")
    for r in range(rows):
        for c, value in enumerate(sample[r % 3]):
            sheet.write(r + 1, c, value)
    book.save("%s/rows-%d.xls" % (sys.argv[1], rows))
PY
# Each build's runs in a profile folder of their own, as a user's own: its
# first run makes the office's profile, as on a machine where the office has
# never run; later runs find it, as every run after the first does.
profile() { echo "$work/home-$(cksum <<< "$1" | cut -d' ' -f1)"; }
clock() { date +%s.%N; }
since() { python3 -c "print(round($(clock) - $1, 3))"; }
batch() { # BUILD WORKBOOK NAME: the seconds from start to exit
  local start
  cp "$2" "$work/$3.xls"
  mkdir -p "$(profile "$1")"
  start=$(clock)
  # Row 1 holds the headings.
  HOME=$(profile "$1") QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QUILLMOOR_BROWSER_PROFILE=throwaway \
    bounded 300 "$1/bin/quillmoor" --no-splash --home-page "$home" --ad quillmoor/sample/ad.json \
    --workbook "$work/$3.xls" --record "$work/record-$3.jsonl" --sheet 1 --start-row 2 \
    --city-column 1 --email-column 2 --start --auto --exit-when-done >"$work/out-$3.txt" 2>&1 ||
    { tail -5 "$work/out-$3.txt" >&2; return 1; }
  since "$start"
}
script() { # ROWS: the seconds from start to exit, then the script's own count
  local start line
  start=$(clock)
  # A batch of 30 takes under 30 s here: 300 s means it hangs.
  line=$(bounded 300 node bench/playwright/batch.mjs "$home" "$1")
  echo "$(since "$start") $(sed -n 's/.*: \([0-9.]*\) s$/\1/p' <<< "$line")"
}

builds=("$build")
[ -n "$earlier" ] && builds+=("$earlier")
n=0
for b in "${builds[@]}"; do
  n=$((n + 1))
  echo "quillmoor ($b) 3-row batch, the office's profile made on the way: $(batch "$b" "$work/three.xls" "first-$n") s"
done
results=$work/results.txt
: > "$results"
for rows in 0 0 0 3 30; do
  read -r wall own <<< "$(script "$rows")"
  echo "playwright $rows-row batch: $wall s from start to exit ($own s by its own count)"
  echo "script $rows $wall" >> "$results"
  for b in "${builds[@]}"; do
    n=$((n + 1))
    seconds=$(batch "$b" "$work/rows-$rows.xls" "run-$n")
    echo "quillmoor ($b) $rows-row batch: $seconds s"
    echo "$b $rows $seconds" >> "$results"
  done
done
posts=$(grep -c '"event":"post"' "$work/journal.jsonl" || true)
expected=$((36 * ${#builds[@]} + 33))
echo "posts in the journal: $posts (3 and 30 by each side, and each first run's 3)"
[ "$posts" -eq "$expected" ] || { echo "bench: $posts posts, not $expected" >&2; exit 1; }
python3 - "$results" "$(nproc)" "${builds[@]}" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    who, rows, seconds = line.split()
    runs.setdefault((who, int(rows)), []).append(float(seconds))
cores, builds = int(sys.argv[2]), sys.argv[3:]
s0, s3, s30 = (statistics.median(runs["script", n]) for n in (0, 3, 30))
ps = (s30 - s3) / 27
print("on %d cores, the script: %.2f s (3 rows), %.2f s (30 rows), %.2f s a row, %.2f s outside the rows"
      % (cores, s3, s30, ps, s0))
for build in builds:
    q0, q3, q30 = (statistics.median(runs[build, n]) for n in (0, 3, 30))
    pq = (q30 - q3) / 27
    print("quillmoor (%s):" % build)
    print("  ratio quillmoor / script, 3 rows: %.2f (%.2f s against %.2f s)" % (q3 / s3, q3, s3))
    print("  ratio quillmoor / script, 30 rows: %.2f (%.2f s against %.2f s)" % (q30 / s30, q30, s30))
    print("  per row (from the 3- and 30-row runs): %.2f s against %.2f s, ratio %.2f (goal: at most 0.35)"
          % (pq, ps, pq / ps))
    print("  outside the rows (a batch of no rows, the median of 3): %.2f s against %.2f s, ratio %.2f"
          " (goal: at most 1)" % (q0, s0, q0 / s0))
PY
