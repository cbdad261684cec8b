#!/usr/bin/env bash
# 3- and 30-row batches by quillmoor against the same batches scripted with
# playwright-core over Debian's chromium (both against the local site, both
# counted from start to exit). Prints both ratios quillmoor / script, the
# ratio per row and the time outside the rows.
# Installs chromium and playwright-core (into bench/playwright) when missing.
# Usage: bench/compare_playwright.sh [build dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
source bench/bounded.sh
dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed' ||
  DEBIAN_FRONTEND=noninteractive bounded 900 apt-get install -y -q --no-install-recommends chromium >/dev/null
command -v npm >/dev/null ||
  DEBIAN_FRONTEND=noninteractive bounded 900 apt-get install -y -q nodejs npm >/dev/null
[ -d bench/playwright/node_modules/playwright-core ] ||
  (cd bench/playwright && bounded 600 npm install --no-audit --no-fund >/dev/null)

source bench/local_site.sh

# The sample's rows repeated to 30, without pictures (the script sends none).
/usr/bin/python3 - "$work/thirty.xls" <<'PY'
import sys, xlwt
sample = [("Texas > Austin", "austin.seller@example.com"),
          ("Ontario > Toronto", "toronto.seller@example.com"),
          ("California > San Diego", "sandiego.seller@example.com")]
book = xlwt.Workbook(); sheet = book.add_sheet("Ads")
sheet.write(0, 0, "City"); sheet.write(0, 1, "E-mail")
for r in range(30):
    for c, value in enumerate(sample[r % 3]):
        sheet.write(r + 1, c, value)
book.save(sys.argv[1])
PY

# Each run in its own profile folder, as a user's own: the first run makes the
# office's profile, as on a machine where the office has never run; later runs
# find it, as every run after the first does.
export HOME="$work/home"
mkdir -p "$HOME"
batch() { # WORKBOOK NAME
  local start
  start=$(date +%s.%N)
  # Row 1 holds the headings.
  QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QUILLMOOR_BROWSER_PROFILE=throwaway \
    bounded 300 "$build/bin/quillmoor" --no-splash --home-page "$home" --ad quillmoor/sample/ad.json \
    --workbook "$1" --record "$work/record-$2.jsonl" --sheet 1 --start-row 2 \
    --city-column 1 --email-column 2 --start --auto --exit-when-done >"$work/out-$2.txt" 2>&1 ||
    { tail -5 "$work/out-$2.txt" >&2; return 1; }
  python3 -c "print(round($(date +%s.%N) - $start, 2))"
}
seconds() { sed -n 's/.*: \([0-9.]*\) s$/\1/p' <<< "$1"; }

first=$(batch "$work/three.xls" first)
echo "quillmoor 3-row batch, the office's profile made on the way: $first s"
declare -A script quill
for rows in 3 30; do
  # A batch of 30 takes under 30 s here: 300 s means it hangs.
  line=$(bounded 300 node bench/playwright/batch.mjs "$home" "$rows")
  echo "$line"
  script[$rows]=$(seconds "$line")
  workbook=$work/three.xls
  [ "$rows" -eq 30 ] && workbook=$work/thirty.xls
  quill[$rows]=$(batch "$workbook" "run-$rows")
  echo "quillmoor $rows-row batch, office and browser start included: ${quill[$rows]} s"
done
posts=$(grep -c '"event":"post"' "$work/journal.jsonl" || true)
echo "posts in the journal: $posts (3 and 30 by each side, and the first run's 3)"
[ "$posts" -eq 69 ] || { echo "bench: $posts posts, not 69" >&2; exit 1; }
python3 - "${script[3]}" "${quill[3]}" "${script[30]}" "${quill[30]}" "$(nproc)" <<'PY'
import sys
s3, q3, s30, q30, cores = map(float, sys.argv[1:])
ps, pq = (s30 - s3) / 27, (q30 - q3) / 27
print("on %d cores:" % cores)
print("ratio quillmoor / script, 3 rows: %.2f (%.2f s against %.2f s)" % (q3 / s3, q3, s3))
print("ratio quillmoor / script, 30 rows: %.2f (%.2f s against %.2f s)" % (q30 / s30, q30, s30))
print("per row (from the 3- and 30-row runs): %.2f s against %.2f s, ratio %.2f (goal: at most 0.35)"
      % (pq, ps, pq / ps))
print("outside the rows: %.2f s against %.2f s" % (q3 - 3 * pq, s3 - 3 * ps))
PY
