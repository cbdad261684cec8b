#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs quillmoor against
# the local classifieds site with a sample workbook, first on the site's pages
# of long ago (the classic flow), then on its pages of today (--flow today).
# With a display the window opens with everything filled in: press Start
# Placement, then F2 in the browser for each row; once it is closed the pages
# of today are posted by themselves. Without one both run unattended under a
# virtual display. Each prints what the site received and the status cells.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

bin=$PWD/build/release/bin
work=${QUILLMOOR_DEMO_DIR:-$PWD/build/demo}
mkdir -p "$work"
site=

# The site of one flow, on a free port; its address in $home.
start_site() {
  local name=$1
  shift
  rm -f "$work/$name-journal.jsonl"
  "$bin/quillmoor-localsite" --port 0 --journal "$work/$name-journal.jsonl" "$@" > "$work/$name-site.out" &
  site=$!
  for _ in $(seq 50); do grep -q listening "$work/$name-site.out" && break; sleep 0.1; done
  home=$(sed -n 's/^listening on //p' "$work/$name-site.out")
  echo "== $name: the local classifieds site at $home (journal: $work/$name-journal.jsonl)"
}
stop_site() {
  kill "$site" 2>/dev/null || true
  wait "$site" 2>/dev/null || true
  site=
}
trap 'stop_site' EXIT

# What the site received and what the workbook's status column says.
show() {
  local name=$1 workbook=$2
  echo "== $name: what the site received"
  /usr/bin/python3 - "$work/$name-journal.jsonl" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    entry = json.loads(line)
    if entry["event"] == "post":
        f = entry["fields"]
        # The pages of long ago and of today name their fields their own way.
        place = " > ".join(p for p in (entry.get("region") or entry.get("area"),
                                       entry.get("city") or entry.get("subarea")) if p)
        print("posted  %s | %s | %s | %s | %s | pictures: %s" % (
            place, entry.get("subCategory") or entry.get("category"), f.get("PostingTitle"),
            f.get("Ask") or f.get("price"), f.get("FromEMail"),
            ", ".join(p["name"] for p in entry.get("pictures", [])) or "none"))
    elif entry["event"] == "resend":
        print("resent  %s" % entry["email"])
PY
  echo "== $name: the workbook's status column"
  /usr/bin/python3 - "$workbook" <<'PY'
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
for row in range(1, sheet.nrows):
    print("row %d  %s" % (row + 1, sheet.cell_value(row, 5)))
PY
  echo "the workbook with its marks: $workbook"
}

# A batch by itself keeps the user's own profiles out of it.
unattended() {
  local run=("$bin/quillmoor")
  [ -n "${DISPLAY:-}" ] || run=(xvfb-run -a "$bin/quillmoor")
  QUILLMOOR_OFFICE_PROFILE=throwaway QUILLMOOR_BROWSER_PROFILE=throwaway \
    "${run[@]}" "$@" --no-splash --start --auto --exit-when-done
}

for flow in classic today; do
  workbook=$work/postings-$flow.xls
  /usr/bin/python3 quillmoor/sample/make_workbook.py "$workbook"
  if [ "$flow" = classic ]; then start_site "$flow"; else start_site "$flow" --flow today; fi
  options=(--flow "$flow" --home-page "$home" --ad quillmoor/sample/ad.json --workbook "$workbook"
           --sheet 1 --start-row 2 --city-column 1 --email-column 2)
  if [ -n "${DISPLAY:-}" ] && [ "$flow" = classic ]; then
    "$bin/quillmoor" "${options[@]}"
  else
    [ -n "${DISPLAY:-}" ] || echo "no display: posting every row unattended under xvfb-run"
    unattended "${options[@]}"
  fi
  show "$flow" "$workbook"
  stop_site
done
