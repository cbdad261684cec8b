#!/usr/bin/env bash
# Builds Tessel.dll and Quarto.dll with the mingw preset and proves them under
# Wine in one throwaway prefix: for each, registration, the C++ client (and for
# Tessel the VBScript and JScript clients and the benchmark), unregistration.
# Ends with "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# Quarto shows message boxes, which Wine cannot draw without a display, and
# the prefix's desktop keeps the display it started with: the whole run goes
# under one virtual X server.
if [ -z "${WINE_TESTS_UNDER_XVFB:-}" ]; then
  WINE_TESTS_UNDER_XVFB=1 exec xvfb-run -a "$0" "$@"
fi

cmake --preset mingw >/dev/null || exit 1
cmake --build --preset mingw || exit 1

bin=$root/build/mingw/bin
prefix=$(mktemp -d /tmp/com-wine.XXXXXX)
# winedbg off: under a display a crash would wait on its dialog instead of exiting.
export WINEPREFIX=$prefix WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEDEBUG=-all,fixme+wscript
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
# Unmanaged windows: with no window manager each message box would otherwise
# wait about 2 s for one.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

echo "== Tessel"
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
# Checks each "key|value name|data" entry given.
expect_registry() {
  local entry key name data
  for entry in "$@"; do
    IFS='|' read -r key name data <<<"$entry"
    query "$key" "$name" | tr -d '\r' | grep -qiF -- "$data"
    expect "registry $key ${name:-(default)} = $data" $?
  done
}
# Checks that each key given is gone.
expect_removed() {
  local key
  for key in "$@"; do
    ! wine reg query "$key" >/dev/null 2>&1
    expect "registry $key removed" $?
  done
}

echo "== register"
wine regsvr32 /s "$dll"
expect "regsvr32 registers" $?
expect_registry "${registry[@]}"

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
expect_removed "HKCR\\Tessel.clsTessel" "HKCR\\CLSID\\$clsid" "HKCR\\TypeLib\\$libid" "HKCR\\Interface\\$iid"

echo "== Quarto"
dll=$(winepath -w "$bin/Quarto.dll")
clsid='{12136DBE-FB68-4477-BC07-A4203F80085F}'
libid='{0149EAFD-7309-4230-8169-BA43F143F54D}'
iid='{C05B2AA6-B7A1-4E19-8DD1-3AA1DB9A5E2B}'
registry=(
  "HKCR\\Quarto.clsDatabase\\CLSID||$clsid"
  "HKCR\\CLSID\\$clsid\\ProgID||Quarto.clsDatabase"
  "HKCR\\CLSID\\$clsid\\InprocServer32||$dll"
  "HKCR\\CLSID\\$clsid\\InprocServer32|ThreadingModel|Apartment"
  "HKCR\\TypeLib\\$libid\\1.0||Quarto"
  "HKCR\\TypeLib\\$libid\\1.0\\0\\win64||$dll"
  "HKCR\\Interface\\$iid||_clsDatabase"
  "HKCR\\Interface\\$iid\\TypeLib||$libid"
)
# The library names ADO's interfaces; ADO's own registration must stay ADO's.
ado_keys=()
for ado_iid in '{00000550-0000-0010-8000-00AA006D2EA4}' '{00000555-0000-0010-8000-00AA006D2EA4}'; do
  ado_typelib=$(query "HKCR\\Interface\\$ado_iid\\TypeLib" "" | tr -d '\r' | grep -o '{[^}]*}')
  [ -n "$ado_typelib" ] && ado_keys+=("HKCR\\Interface\\$ado_iid\\TypeLib||$ado_typelib")
done

echo "== register"
wine regsvr32 /s "$dll"
expect "regsvr32 registers" $?
expect_registry "${registry[@]}"
[ ${#ado_keys[@]} -eq 2 ]
expect "the prefix registers ADO's interfaces" $?
expect_registry "${ado_keys[@]}"

# The fake ADO takes over ADO's classes in this prefix (Wine's own ADO cannot
# be driven by name); the methods are tested through it.
fake=$(winepath -w "$bin/FakeAdo.dll")
fake_registry=()
fake_keys=()
for entry in 'Connection|{00000514-0000-0010-8000-00AA006D2EA4}' \
  'Recordset|{00000535-0000-0010-8000-00AA006D2EA4}' 'Command|{00000507-0000-0010-8000-00AA006D2EA4}'; do
  IFS='|' read -r class ado_clsid <<<"$entry"
  fake_registry+=("HKCR\\CLSID\\$ado_clsid\\InprocServer32||$fake"
    "HKCR\\ADODB.$class\\CLSID||$ado_clsid")
  fake_keys+=("HKCR\\CLSID\\$ado_clsid" "HKCR\\ADODB.$class")
done
wine regsvr32 /s "$fake"
expect "regsvr32 registers the fake ADO" $?
expect_registry "${fake_registry[@]}"

echo "== C++ clients"
run_client quarto_com_client wine "$bin/quarto_com_client.exe"
run_client quarto_ado_client wine "$bin/quarto_ado_client.exe"
echo "== script client"
run_client quarto_test.vbs wine cscript "$(winepath -w "$root/quarto/com/tests/quarto_test.vbs")"

wine regsvr32 /u /s "$fake"
expect "regsvr32 /u unregisters the fake ADO" $?
# Its keys go whole, Wine's ADO classes with them: the prefix is thrown away.
expect_removed "${fake_keys[@]}"

echo "== unregister"
wine regsvr32 /u /s "$dll"
expect "regsvr32 /u unregisters" $?
expect_removed "HKCR\\Quarto.clsDatabase" "HKCR\\CLSID\\$clsid" "HKCR\\TypeLib\\$libid" "HKCR\\Interface\\$iid"
expect_registry "${ado_keys[@]}"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
