#!/usr/bin/env bash
# Tessel.dll in the Wine test prefix: `register DLL` registers it and checks
# the keys it writes; `unregister DLL` removes it and checks they are gone.
set -u
source "$(dirname "$0")/../../../comkit/testing/wine_checks.sh"

dll=$(winepath -w "$2")
clsid='{0AF13DAD-A825-446F-B929-AFAF0451E60D}'
libid='{80F1FFB3-7C31-45DA-BCBE-3F7AF056AFD1}'
iid='{673070D4-5A18-4556-BDF2-E40585F44E6A}'

case "$1" in
register)
  wine regsvr32 /s "$dll"
  expect "regsvr32 registers Tessel.dll" $?
  expect_server_registered "$dll" Tessel.clsTessel "$clsid" Tessel "$libid" _clsTessel "$iid"
  ;;
unregister)
  wine regsvr32 /u /s "$dll"
  expect "regsvr32 /u unregisters Tessel.dll" $?
  expect_server_removed Tessel.clsTessel "$clsid" "$libid" "$iid"
  ;;
esac
finish registration
