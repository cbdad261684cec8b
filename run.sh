#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs quillmoor against
# the local classifieds site with a sample workbook. With a display the window
# opens with everything filled in: press Start Placement, then F2 in the
# browser for each row. Without one it posts the three rows by itself under a
# virtual display and prints what was posted.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

bin=$PWD/build/release/bin
work=${QUILLMOOR_DEMO_DIR:-$PWD/build/demo}
mkdir -p "$work"
rm -f "$work/journal.jsonl"
/usr/bin/python3 quillmoor/sample/make_workbook.py "$work/postings.xls"

"$bin/quillmoor-localsite" --port 0 --journal "$work/journal.jsonl" > "$work/site.out" &
site=$!
trap 'kill $site 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q listening "$work/site.out" && break; sleep 0.1; done
home=$(sed -n 's/^listening on //p' "$work/site.out")
echo "local classifieds site: $home (journal: $work/journal.jsonl)"

options=(--home-page "$home" --ad quillmoor/sample/ad.json --workbook "$work/postings.xls"
         --sheet 1 --start-row 2 --city-column 1 --email-column 2)
if [ -n "${DISPLAY:-}" ]; then
  "$bin/quillmoor" "${options[@]}"
else
  echo "no display: posting every row unattended under xvfb-run"
  QUILLMOOR_OFFICE_PROFILE=throwaway QUILLMOOR_BROWSER_PROFILE=throwaway xvfb-run -a "$bin/quillmoor" "${options[@]}" \
    --no-splash --start --auto --exit-when-done
  echo "== what the site received"
  /usr/bin/python3 - "$work/journal.jsonl" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    entry = json.loads(line)
    if entry["event"] == "post":
        f = entry["fields"]
        print("posted  %s > %s | %s | %s | %s | %s | pictures: %s" % (entry["region"], entry["city"],
              entry["subCategory"], f.get("PostingTitle"), f.get("Ask"), f.get("FromEMail"),
              ", ".join(p["name"] for p in entry.get("pictures", [])) or "none"))
    elif entry["event"] == "resend":
        print("resent  %s" % entry["email"])
PY
  echo "== the workbook's status column"
  /usr/bin/python3 - "$work/postings.xls" <<'PY'
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
for row in range(1, sheet.nrows):
    print("row %d  %s" % (row + 1, sheet.cell_value(row, 5)))
PY
  echo "the workbook with its marks: $work/postings.xls"
fi
