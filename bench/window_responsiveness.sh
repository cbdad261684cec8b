#!/usr/bin/env bash
# The window while the office starts: the longest stall of its event loop
# through Start Placement (pressed at once) and one posting (goal at most
# 100 ms), and Start Placement pressed 10 s after launch to the worksheet
# ready (goal at most 0.5 s). Usage: bench/window_responsiveness.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
source bench/local_site.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 TMPDIR=$work
quiet() { grep -v -e '^qt\.' -e 'Could not' -e '^$' -e 'GL\|Surface\|QSG\|Init Parameters\|^  \*' \
  -e 'graphics backend' -e 'propagateSizeHints' -e 'XDG_RUNTIME_DIR' -e 'Sandboxing' >&2 || true; }
# Each run on a copy of its own: a run record beside the workbook would make the next one ask.
cp "$work/three.xls" "$work/first.xls"
cp "$work/three.xls" "$work/second.xls"
echo "== Start Placement at once, then one posting"
bounded 180 "$build/bin/bench_window_responsiveness" "$home" "$work/first.xls" 0 2> >(quiet)
echo "== Start Placement 10 s after launch"
bounded 180 "$build/bin/bench_window_responsiveness" "$home" "$work/second.xls" 10 2> >(quiet)
