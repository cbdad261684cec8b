#!/usr/bin/env bash
# The 3-row batch by quillmoor against the same batch scripted with
# playwright-core over Debian's chromium (both against the local site,
# both counted from start to exit). Prints the ratio quillmoor / script.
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

# Each batch takes under 15 s here: 180 s means it hangs.
script_line=$(bounded 180 node bench/playwright/batch.mjs "$home")
echo "$script_line"
script=$(sed -n 's/.*: \([0-9.]*\) s$/\1/p' <<< "$script_line")

# Each run in its own profile folder, as a user's own: the first run makes the
# office's profile, as on a machine where the office has never run; the second
# finds it, as every later run does. The second is the one compared.
export HOME="$work/home"
mkdir -p "$HOME"
batch() {
  local start
  start=$(date +%s.%N)
  # Row 1 holds the headings.
  QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QUILLMOOR_BROWSER_PROFILE=throwaway \
    bounded 180 "$build/bin/quillmoor" --no-splash --home-page "$home" --ad quillmoor/sample/ad.json \
    --workbook "$work/three.xls" --record "$work/record-$1.jsonl" --sheet 1 --start-row 2 \
    --city-column 1 --email-column 2 --start --auto --exit-when-done >"$work/out-$1.txt" 2>&1 ||
    { tail -5 "$work/out-$1.txt" >&2; return 1; }
  python3 -c "print(round($(date +%s.%N) - $start, 2))"
}
first=$(batch first)
echo "quillmoor 3-row batch, the office's profile made on the way: $first s"
quill=$(batch again)
echo "quillmoor 3-row batch, office and browser start included: $quill s"
posts=$(grep -c '"event":"post"' "$work/journal.jsonl" || true)
echo "posts in the journal: $posts (the script's 3, then two batches of 3)"
[ "$posts" -eq 9 ] || { echo "bench: $posts posts, not 9" >&2; exit 1; }
python3 -c "print('ratio quillmoor / script: %.2f (goal: at most 0.5)' % ($quill / $script))"
