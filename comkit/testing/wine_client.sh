#!/usr/bin/env bash
# Runs one Wine test client and checks what its exit status cannot tell: its
# closing "pass: NAME" line, and no script error on standard error (cscript
# ends with status 0 whatever a script does).
# Usage: wine_client.sh EMULATOR PROGRAM [ARGUMENT...], where PROGRAM is an
# .exe, or a .vbs or .js script that cscript runs; NAME is its file name
# without ".exe".
set -u
source "$(dirname "$0")/wine_checks.sh"

emulator=$1
program=$2
shift 2
name=$(basename "$program" .exe)
case "$program" in
*.vbs | *.js) command=("$emulator" cscript "$(winepath -w "$program")") ;;
*) command=("$emulator" "$program" "$@") ;;
esac

raw=$(mktemp)
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$raw" "$out" "$err"' EXIT
timeout 120 "${command[@]}" >"$raw" 2>"$err" </dev/null
status=$?
tr -d '\r' <"$raw" >"$out"
cat "$out"

if [ "$status" -eq 0 ]; then
  expect "$name exits 0" 0
else
  expect "$name exits 0 (exit $status)" 1
fi
grep -qx "pass: $name" "$out"
expect "$name prints its pass line" $?
! grep -q OnScriptError "$err"
expect "$name runs without a script error" $?
if [ "$failed" -ne 0 ]; then
  cat "$err"
fi
# The client's own failed checks fail the test as well.
! grep -q '^not ok ' "$out" && [ "$failed" -eq 0 ]
