#!/usr/bin/env bash
# The process tree's memory over a 200-row batch against the local site, as a
# user's run has it: the office the program starts itself on its default
# profile, the browser's default profile, in a HOME of a new user. Two runs in
# the same HOME: the first makes the profiles, the second finds them. From the
# 10th row on, every 0.5 s, the proportional set size of the program and
# everything under it, split into the program, the office watcher, the
# browser's helpers, the office (soffice.bin) and its launcher (oosplash);
# prints the median and the peak of each part and of the tree.
# With an earlier build it runs the same two batches in the same run, as a
# new user of its own, for figures before and after side by side.
# Usage: bench/quillmoor_memory.sh [build dir] [rows] [earlier build dir]
#        (default build/release, 200)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
rows=${2:-200}
earlier=${3:-}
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

unset QUILLMOOR_OFFICE_PROFILE QUILLMOOR_BROWSER_PROFILE XDG_CONFIG_HOME XDG_CACHE_HOME \
  XDG_DATA_HOME XDG_STATE_HOME
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1

# Without -env:UserInstallation the office is found by its pipe: one already
# there would be used and not be in our tree.
pipe=/tmp/OSL_PIPE_$(id -u)_quillmoor
if [ -S "$pipe" ] && /usr/bin/python3 -c '
import socket, sys
socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$pipe" 2>/dev/null; then
  echo "bench: an office already listens on pipe 'quillmoor' and would serve this run" >&2
  exit 1
fi

measure() { # BUILD RUN NAME
  local program=$1/bin/quillmoor run=$2 name=$3 pid status=0
  # The same batch each time: a fresh copy, no record of the run before.
  mkdir "$work/$run"
  cp "$work/many.xls" "$work/$run/many.xls"
  : > "$work/journal.jsonl"
  bounded 900 "$program" --no-splash --home-page "$home" \
    --ad quillmoor/sample/ad.json --workbook "$work/$run/many.xls" --sheet 1 --start-row 2 \
    --city-column 1 --email-column 2 --start --auto --exit-when-done > "$work/out.txt" 2>&1 &
  pid=$!
  # The tree from the background job down: the job's shell and timeout count for nothing.
  /usr/bin/python3 bench/tree_memory.py sample "$pid" "$work/journal.jsonl" 10 0.5 \
    > "$work/$run.samples"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { tail -5 "$work/out.txt" >&2; return "$status"; }
  local posted
  posted=$(grep -c '"event":"post"' "$work/journal.jsonl" || true)
  [ "$posted" -eq "$rows" ] || { echo "bench: $posted posts, not $rows" >&2; return 1; }
  echo "== $name: $rows rows"
  /usr/bin/python3 bench/tree_memory.py report "$work/$run.samples"
}

user() { # BUILD USER LABEL: a new user's folders, nothing of ours, the office's or the browser's yet
  local build=$1 user=$2 label=$3
  mkdir -p "$work/$user/home" "$work/$user/runtime"
  chmod 700 "$work/$user/runtime"
  export HOME=$work/$user/home XDG_RUNTIME_DIR=$work/$user/runtime
  measure "$build" "$user-first" "$label, first run (makes the profiles)"
  [ -d "$HOME/.config/libreoffice/4/user" ] ||
    { echo "bench: the first run made no office profile in $HOME/.config/libreoffice/4" >&2; exit 1; }
  measure "$build" "$user-second" "$label, second run (finds them)"
}

[ -z "$earlier" ] || user "$earlier" earlier "$earlier"
user "$build" this "$build"
