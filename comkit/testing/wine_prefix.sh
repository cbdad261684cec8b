#!/usr/bin/env bash
# The prefix the Wine tests share. `start` (the first test) prepares it and
# keeps its server running between the tests; `stop` (the last) ends the
# server. Every Wine program started here outlives the test that started it,
# so none may hold on to the test's output: ctest would wait for it.
set -u
source "$(dirname "$0")/wine_checks.sh"

case "${1:-}" in
start)
  wineboot -i >/dev/null 2>&1 </dev/null
  expect "wineboot prepares the prefix" $?
  # Kept alive between the tests: saves starting a server for each step.
  wineserver -p >/dev/null 2>&1 </dev/null
  # Unmanaged windows: with no window manager each message box would
  # otherwise wait about 2 s for one.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
  expect "windows of the prefix are unmanaged" $?
  finish prefix
  ;;
stop)
  wineserver -k >/dev/null 2>&1 </dev/null
  echo "prefix: server ended"
  ;;
*)
  echo "usage: $0 start|stop" >&2
  exit 2
  ;;
esac
