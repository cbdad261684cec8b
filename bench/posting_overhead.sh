#!/usr/bin/env bash
# The browser pane's and the engine's share of a posting on the local site:
# per step, snapshot + decision + action batch against the page's own load
# time (goal: at most 5%). Usage: bench/posting_overhead.sh [build dir] [postings]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
source bench/local_site.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
bounded 300 "$build/bin/bench_posting_overhead" "$home" "${2:-6}" 2> >(grep -v -e '^qt\.' -e 'Could not' >&2)
