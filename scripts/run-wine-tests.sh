#!/usr/bin/env bash
# Builds Tessel.dll, Quarto.dll and the zip of both with the mingw preset and
# runs their tests through ctest (`ctest --preset mingw`): the zip's entries,
# and the Wine tests in one throwaway prefix: registration, the C++, VBScript
# and JScript clients, the benchmark, unregistration, and the zip's scripts
# (in a prefix of their own). Then shows what each test reported besides its
# passing checks (its counts, the benchmark's figures, whatever failed) and
# ends with "N passed, M failed" over the checks of all the tests.
set -uo pipefail
cd "$(dirname "$0")/.."

# Quarto shows message boxes, which Wine cannot draw without a display, and
# the prefix's desktop keeps the display it started with: the whole run goes
# under one virtual X server.
if [ -z "${WINE_TESTS_UNDER_XVFB:-}" ]; then
  WINE_TESTS_UNDER_XVFB=1 exec xvfb-run -a "$0" "$@"
fi

cmake --preset mingw >/dev/null || exit 1
# The default targets include windows-zip.
cmake --build --preset mingw || exit 1

WINEPREFIX=$(mktemp -d /tmp/com-wine.XXXXXX)
export WINEPREFIX
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

echo "== wine prefix $WINEPREFIX"
# The tests of the shared prefix hold its lock; the zip's run beside them.
ctest --preset mingw -j "$(nproc)"
status=$?

echo "== what the tests reported"
log=build/mingw/Testing/Temporary/LastTest.log
awk '
  /^[0-9]+\/[0-9]+ Testing: / { name = $3 }
  /^<end of output>$/ { inside = 0 }
  inside && !/^ok - / && !/^pass: / { print name ": " $0 }
  /^Output:$/ { getline; inside = 1 }
' "$log"
passed=$(grep -c '^ok - ' "$log")
failed=$(grep -c '^not ok - ' "$log")
echo "$passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
