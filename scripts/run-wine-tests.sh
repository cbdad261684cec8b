#!/usr/bin/env bash
# Builds Tessel.dll with the mingw preset and proves it under Wine in a
# throwaway prefix: registration, the C++ client, the VBScript and JScript
# clients, the benchmark, unregistration. Ends with "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cmake --preset mingw >/dev/null || exit 1
cmake --build --preset mingw || exit 1

bin=$root/build/mingw/bin
prefix=$(mktemp -d /tmp/tessel-wine.XXXXXX)
export WINEPREFIX=$prefix WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all,fixme+wscript
unset DISPLAY
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok - $1"; }
fail() { failed=$((failed + 1)); echo "not ok - $1"; }
expect() { if [ "$2" -eq 0 ]; then pass "$1"; else fail "$1"; fi; }

echo "== wine prefix $prefix"
wineboot -i >/dev/null 2>&1
wineserver -p

dll=$(winepath -w "$bin/Tessel.dll")
clsid='{0AF13DAD-A825-446F-B929-AFAF0451E60D}'
libid='{80F1FFB3-7C31-45DA-BCBE-3F7AF056AFD1}'
iid='{673070D4-5A18-4556-BDF2-E40585F44E6A}'
# key | value name ("" for the default) | expected data
registry=(
  "HKCR\\Tessel.clsTessel\\CLSID||$clsid"
  "HKCR\\CLSID\\$clsid\\ProgID||Tessel.clsTessel"
  "HKCR\\CLSID\\$clsid\\InprocServer32||$dll"
  "HKCR\\CLSID\\$clsid\\InprocServer32|ThreadingModel|Apartment"
  "HKCR\\TypeLib\\$libid\\1.0||Tessel"
  "HKCR\\TypeLib\\$libid\\1.0\\0\\win64||$dll"
  "HKCR\\Interface\\$iid||_clsTessel"
  "HKCR\\Interface\\$iid\\TypeLib||$libid"
)
query() {
  local key=$1 name=$2
  if [ -z "$name" ]; then wine reg query "$key" /ve 2>/dev/null; else wine reg query "$key" /v "$name" 2>/dev/null; fi
}

echo "== register"
wine regsvr32 /s "$dll"
expect "regsvr32 registers" $?
for entry in "${registry[@]}"; do
  IFS='|' read -r key name data <<<"$entry"
  query "$key" "$name" | tr -d '\r' | grep -qiF -- "$data"
  expect "registry $key ${name:-(default)} = $data" $?
done

# Counts a client's ok/not ok lines and requires its closing pass line.
run_client() {
  local name=$1
  shift
  local out err
  out=$(mktemp) err=$(mktemp)
  timeout 120 "$@" >"$out" 2>"$err"
  local status=$?
  tr -d '\r' <"$out" | grep -E '^(not )?ok ' | grep '^not ok' || true
  passed=$((passed + $(tr -d '\r' <"$out" | grep -c '^ok ')))
  failed=$((failed + $(tr -d '\r' <"$out" | grep -c '^not ok ')))
  if [ $status -ne 0 ]; then fail "$name exits 0 (exit $status)"; fi
  tr -d '\r' <"$out" | grep -qx "pass: $name"
  expect "$name prints its pass line" $?
  if grep -q OnScriptError "$err"; then
    fail "$name: script error"
    cat "$err"
  fi
  rm -f "$out" "$err"
}

echo "== C++ client"
run_client tessel_com_client wine "$bin/tessel_com_client.exe"
echo "== script clients"
tests=$root/tessel/com/tests
run_client tessel_test.vbs wine cscript "$(winepath -w "$tests/tessel_test.vbs")"
run_client tessel_test.js wine cscript "$(winepath -w "$tests/tessel_test.js")"

echo "== benchmark"
wine "$bin/tessel_com_client.exe" bench | tr -d '\r' | grep -v '^ok '

echo "== unregister"
wine regsvr32 /u /s "$dll"
expect "regsvr32 /u unregisters" $?
for key in "HKCR\\Tessel.clsTessel" "HKCR\\CLSID\\$clsid" "HKCR\\TypeLib\\$libid" "HKCR\\Interface\\$iid"; do
  ! wine reg query "$key" >/dev/null 2>&1
  expect "registry $key removed" $?
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
