#!/usr/bin/env bash
# The process tree's memory over a 200-row batch against the local site:
# proportional set size sampled every second, split into the program itself,
# the browser's helpers and the office; prints the steady figure (the median
# of the samples after the first 20 rows) and the peak.
# Usage: bench/quillmoor_memory.sh [build dir] [rows]   (default build/release, 200)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rows=${2:-200}
source bench/local_site.sh
/usr/bin/python3 - "$work/many.xls" "$rows" <<'PY'
import sys, xlwt
sample = [("Texas > Austin", "austin.seller@example.com"),
          ("Ontario > Toronto", "toronto.seller@example.com"),
          ("California > San Diego", "sandiego.seller@example.com")]
book = xlwt.Workbook(); sheet = book.add_sheet("Ads")
sheet.write(0, 0, "City"); sheet.write(0, 1, "E-mail")
for r in range(int(sys.argv[2])):
    for c, value in enumerate(sample[r % 3]):
        sheet.write(r + 1, c, value)
book.save(sys.argv[1])
PY
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QUILLMOOR_OFFICE_PROFILE=throwaway \
  QUILLMOOR_BROWSER_PROFILE=throwaway
bounded 900 "$build/bin/quillmoor" --no-splash --home-page "$home" --ad quillmoor/sample/ad.json \
  --workbook "$work/many.xls" --sheet 1 --start-row 2 --city-column 1 --email-column 2 --start \
  --auto --exit-when-done > "$work/out.txt" 2>&1 &
program=$!
# One line a second: posted rows so far, then the PSS in kB of the program,
# the browser's helpers and the office.
while kill -0 "$program" 2>/dev/null; do
  posted=$(grep -c '"event":"post"' "$work/journal.jsonl" 2>/dev/null || true)
  ps -e -o pid=,ppid=,comm= | /usr/bin/python3 -c '
import sys
root, posted = sys.argv[1], sys.argv[2]
parent, name = {}, {}
for line in sys.stdin:
    pid, ppid, comm = line.split(None, 2)
    parent[pid], name[pid] = ppid, comm.strip()
groups = {"program": 0, "browser": 0, "office": 0}
for pid in parent:
    q = pid
    while q in parent and q != root and q != "1":
        q = parent[q]
    if q != root:
        continue
    try:
        pss = next(int(l.split()[1]) for l in open("/proc/%s/smaps_rollup" % pid) if l.startswith("Pss:"))
    except (OSError, StopIteration):
        continue
    comm = name[pid]
    kind = ("office" if "soffice" in comm or "oosplash" in comm
            else "browser" if comm.startswith("QtWebEngine") else "program")
    groups[kind] += pss
print(posted, groups["program"], groups["browser"], groups["office"])
' "$program" "$posted" >> "$work/samples.txt" || true
  sleep 1
done
wait "$program"
/usr/bin/python3 - "$work/samples.txt" "$rows" <<'PY'
import statistics, sys
samples = [tuple(map(int, l.split())) for l in open(sys.argv[1]) if len(l.split()) == 4]
steady = [s for s in samples if s[0] >= 20] or samples
def mb(kb): return kb / 1024
total = [p + b + o for _, p, b, o in steady]
print("%s rows, %d samples after row 20" % (sys.argv[2], len(steady)))
for i, part in ((1, "the program itself"), (2, "the browser's helpers"), (3, "the office")):
    print("%-24s median %6.0f MB PSS, peak %6.0f MB" %
          (part, mb(statistics.median(s[i] for s in steady)), mb(max(s[i] for s in steady))))
print("%-24s median %6.0f MB PSS, peak %6.0f MB (goal: steady under 300 MB)" %
      ("the process tree", mb(statistics.median(total)), mb(max(total))))
PY
posted=$(grep -c '"event":"post"' "$work/journal.jsonl" || true)
[ "$posted" -eq "$rows" ] || { echo "bench: $posted posts, not $rows" >&2; exit 1; }
