#!/usr/bin/env bash
# Installs what is missing, builds the release preset and shows the suite at work.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

tessel=build/release/bin/tessel
echo "== tessel number-to-text 1234567 21 -40"
"$tessel" number-to-text 1234567 21 -40
echo "== tessel proper 'hELLO wORLD'"
"$tessel" proper 'hELLO wORLD'
echo "== tessel center-pos 'Sales Report' 80"
"$tessel" center-pos 'Sales Report' 80
echo "== tessel allow-phone 45"
"$tessel" allow-phone 45
