#!/usr/bin/env bash
# quillmoor against the local site, unattended, as a user's batch runs:
# cold start to the first page, a 3-row batch, and the memory of the whole
# process tree (quillmoor, Chromium's helpers, the office) while it posts.
# Usage: bench/quillmoor_batch.sh [build dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
source bench/local_site.sh
/usr/bin/python3 -c 'import xlwt, sys; b = xlwt.Workbook(); b.add_sheet("x").write(0, 2, "no city"); b.save(sys.argv[1])' "$work/empty.xls"

export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QUILLMOOR_OFFICE_PROFILE=throwaway \
  QUILLMOOR_BROWSER_PROFILE=throwaway
# Row 1 holds the headings. A batch takes 13 s here: 180 s means it hangs.
run() {
  bounded 180 "$build/bin/quillmoor" --no-splash --home-page "$home" --ad quillmoor/sample/ad.json \
    --workbook "$1" --sheet 1 --start-row 2 --city-column 1 --email-column 2 --start --auto \
    --exit-when-done > "$work/out.txt" 2> "$work/err.txt" || { tail -5 "$work/err.txt" >&2; return 1; }
}

# Sums the proportional set size of a process and all its descendants, in MB.
tree_pss() {
  local pids total=0 pid kb
  pids=$(ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 } END { for (p in parent) { q = p; while (q > 1) { if (q == root) { print p; break } q = parent[q] } } }')
  for pid in $pids; do
    kb=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${kb:-0}))
  done
  echo $((total / 1024))
}

start=$(date +%s.%N)
run "$work/empty.xls"
cold=$(python3 -c "print(round($(date +%s.%N) - $start, 2))")

start=$(date +%s.%N)
run "$work/three.xls" &
program=$!
peak=0
while kill -0 "$program" 2>/dev/null; do
  now=$(tree_pss "$program")
  [ "$now" -gt "$peak" ] && peak=$now
  sleep 0.5
done
wait "$program"
batch=$(python3 -c "print(round($(date +%s.%N) - $start, 2))")
posted=$(grep -c '"event":"post"' "$work/journal.jsonl" || true)
[ "$posted" -eq 3 ] || { echo "bench: the batch posted $posted ads, not 3" >&2; tail -5 "$work/err.txt" >&2; exit 1; }

echo "cold start, office start and first page, then exit: ${cold} s"
echo "3-row batch, start to exit (office start included): ${batch} s, ${posted} ads posted"
echo "peak memory of the process tree while posting: ${peak} MB PSS"
