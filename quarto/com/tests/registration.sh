#!/usr/bin/env bash
# Quarto.dll and the fake ADO in the Wine test prefix. `register DLL` and
# `unregister DLL` register Quarto.dll and remove it again, checking the keys
# it writes and that ADO's own registration stays ADO's; `register-fake DLL`
# and `unregister-fake DLL` do the same for the fake ADO, which takes over
# ADO's classes in this prefix (Wine's own ADO cannot be driven by name).
set -u
source "$(dirname "$0")/../../../comkit/testing/wine_checks.sh"

dll=$(winepath -w "$2")
clsid='{12136DBE-FB68-4477-BC07-A4203F80085F}'
libid='{0149EAFD-7309-4230-8169-BA43F143F54D}'
iid='{C05B2AA6-B7A1-4E19-8DD1-3AA1DB9A5E2B}'
# ADO's interfaces that the library names, and their type library before
# Quarto.dll was registered, noted for the checks after it is gone.
ado_iids=('{00000550-0000-0010-8000-00AA006D2EA4}' '{00000555-0000-0010-8000-00AA006D2EA4}')
ado_note=$WINEPREFIX/quarto-ado-typelibs

expect_ado_kept() {
  local entries=()
  mapfile -t entries <"$ado_note"
  [ ${#entries[@]} -eq ${#ado_iids[@]} ]
  expect "the prefix registers ADO's interfaces" $?
  expect_registry "${entries[@]}"
}

# ADO's classes the fake takes over: name and class identifier.
fake_classes() {
  echo 'Connection {00000514-0000-0010-8000-00AA006D2EA4}'
  echo 'Recordset {00000535-0000-0010-8000-00AA006D2EA4}'
  echo 'Command {00000507-0000-0010-8000-00AA006D2EA4}'
}

case "$1" in
register)
  : >"$ado_note"
  for ado_iid in "${ado_iids[@]}"; do
    typelib=$(value_of "HKCR\\Interface\\$ado_iid\\TypeLib" "")
    [ -n "$typelib" ] && echo "HKCR\\Interface\\$ado_iid\\TypeLib||$typelib" >>"$ado_note"
  done
  wine regsvr32 /s "$dll"
  expect "regsvr32 registers Quarto.dll" $?
  expect_server_registered "$dll" Quarto.clsDatabase "$clsid" Quarto "$libid" _clsDatabase "$iid"
  expect_ado_kept
  ;;
unregister)
  wine regsvr32 /u /s "$dll"
  expect "regsvr32 /u unregisters Quarto.dll" $?
  expect_server_removed Quarto.clsDatabase "$clsid" "$libid" "$iid"
  expect_ado_kept
  ;;
register-fake)
  wine regsvr32 /s "$dll"
  expect "regsvr32 registers the fake ADO" $?
  while read -r class ado_clsid; do
    expect_registry "HKCR\\CLSID\\$ado_clsid\\InprocServer32||$dll" \
      "HKCR\\ADODB.$class\\CLSID||$ado_clsid"
  done < <(fake_classes)
  ;;
unregister-fake)
  wine regsvr32 /u /s "$dll"
  expect "regsvr32 /u unregisters the fake ADO" $?
  # Its keys go whole, Wine's ADO classes with them: the prefix is thrown away.
  while read -r class ado_clsid; do
    expect_removed "HKCR\\CLSID\\$ado_clsid" "HKCR\\ADODB.$class"
  done < <(fake_classes)
  ;;
esac
finish registration
