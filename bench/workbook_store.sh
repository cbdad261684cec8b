#!/usr/bin/env bash
# What storing the workbook after every posted row costs beside a posting:
# Workbook::save() of small .xls and .xlsx workbooks (36 rows, a batch's size)
# through the real office, against the wall time of a posting on the local
# site (bench/posting_overhead.sh). Goal: a store at most 5% of a posting.
# Usage: bench/workbook_store.sh [build dir] [saves]   (default build/release, 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
source bench/bounded.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bounded 60 /usr/bin/python3 - "$work" <<'PY'
import sys

import openpyxl
import xlwt

rows = [("Region %d > City %d" % (row % 7, row), "seller%d@example.com" % row, row * 10)
        for row in range(1, 37)]
book = xlwt.Workbook()
sheet = book.add_sheet("Postings")
for row, values in enumerate(rows):
    for column, value in enumerate(values):
        sheet.write(row, column, value)
book.save(sys.argv[1] + "/batch.xls")
book = openpyxl.Workbook()
book.active.title = "Postings"
for values in rows:
    book.active.append(values)
book.save(sys.argv[1] + "/batch.xlsx")
PY

bounded 300 "$build/bin/bench_workbook_store" --saves "${2:-30}" "$work/batch.xls" "$work/batch.xlsx" |
  tee "$work/store.txt" | grep -v '^store-median-ms'
bench/posting_overhead.sh "$build" | tee "$work/posting.txt"

posting=$(sed -n 's/^per posting: .*, \([0-9.]*\) ms in all$/\1/p' "$work/posting.txt")
grep '^store-median-ms' "$work/store.txt" | while read -r _ name store; do
  awk -v name="$name" -v store="$store" -v posting="$posting" 'BEGIN {
    printf "store of %s / posting: %.2f ms / %.2f ms = %.2f%% (goal at most 5%%)\n",
      name, store, posting, 100 * store / posting }'
done
