#!/usr/bin/env bash
# Where a batch's time goes, from launch to exit: start-up (toolkit, window
# and pane, home page, the office), each posting's pages (the pages' loads,
# our steps, the action batches, each row's store) and shutdown (the closing
# save, the window, the office). Runs a 3-row batch of the classic flow and
# one of the today flow against the local site, each with its time trace.
# Usage: bench/breakdown.sh [build dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
source bench/local_site.sh

export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QUILLMOOR_OFFICE_PROFILE=throwaway \
  QUILLMOOR_BROWSER_PROFILE=throwaway
batch() { # HOME WORKBOOK TRACE [options...]
  local home=$1 workbook=$2 trace=$3
  shift 3
  rm -f "$trace"
  QUILLMOOR_TIME_TRACE=$trace bounded 180 "$build/bin/quillmoor" --no-splash --home-page "$home" \
    --ad quillmoor/sample/ad.json --workbook "$workbook" --sheet 1 --start-row 2 \
    --city-column 1 --email-column 2 --start --auto --exit-when-done "$@" \
    > "$work/out.txt" 2>&1 || { tail -5 "$work/out.txt" >&2; return 1; }
}

# A first run makes the office's profile, as on a machine where it never ran.
batch "$home" "$work/three.xls" "$work/warm.trace"
echo "== classic flow, 3 rows (the sample workbook)"
batch "$home" "$work/three.xls" "$work/classic.trace"
/usr/bin/python3 bench/breakdown.py "$work/classic.trace"

"$build/bin/quillmoor-localsite" --port 0 --flow today --journal "$work/today.jsonl" > "$work/today.out" &
today_site=$!
trap 'kill $today_site 2>/dev/null; cleanup' EXIT
for _ in $(seq 50); do grep -q listening "$work/today.out" && break; sleep 0.1; done
today_home=$(sed -n 's/^listening on //p' "$work/today.out")
/usr/bin/python3 - "$work/today.xls" <<'PY'
import sys, xlwt
book = xlwt.Workbook(); sheet = book.add_sheet("Ads")
rows = [("City", "E-mail", "Postal Code", "Condition"),
        ("Texas > Austin", "austin.seller@example.com", "78701", "good"),
        ("Ontario > Toronto", "toronto.seller@example.com", "M5V 2T6", "like new"),
        ("California > San Diego", "sandiego.seller@example.com", "92101", "fair")]
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        sheet.write(r, c, value)
book.save(sys.argv[1])
PY
echo "== today flow, 3 rows"
batch "$today_home" "$work/today.xls" "$work/today.trace" --flow today
/usr/bin/python3 bench/breakdown.py "$work/today.trace"
