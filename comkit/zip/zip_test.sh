#!/usr/bin/env bash
# The Windows zip. `entries ZIP CMAKE OBJDUMP`: it holds exactly the two
# servers, the two scripts and README.txt, the text files with Windows line
# ends, and the servers load no DLL that Windows lacks.
# `register ZIP CMAKE`: unpacked in a Wine prefix of its own, register.cmd
# registers both servers from where they lie and unregister.cmd removes them.
set -u
mode=$1 zip=$2 cmake=$3
work=$(mktemp -d /tmp/windows-zip.XXXXXX)

case "$mode" in
entries)
  WINEPREFIX=$work # the checks' helpers want a prefix; this mode starts no Wine
  source "$(dirname "$0")/../testing/wine_checks.sh"
  trap 'rm -rf "$work"' EXIT
  listed=$("$cmake" -E tar tf "$zip" | sort | tr '\n' ' ')
  [ "$listed" = "Quarto.dll README.txt Tessel.dll register.cmd unregister.cmd " ]
  expect "the zip holds the servers, the scripts and README.txt: $listed" $?
  (cd "$work" && "$cmake" -E tar xf "$zip")
  for text in README.txt register.cmd unregister.cmd; do
    ! grep -q $'[^\r]$\|^$' "$work/$text"
    expect "$text has Windows line ends" $?
  done
  for dll in Tessel.dll Quarto.dll; do
    imports=$("$4" -p "$work/$dll" | awk '/DLL Name:/ { print tolower($3) }')
    strangers=$(grep -vxE '(advapi32|kernel32|msvcrt|ole32|oleaut32|user32)\.dll' <<<"$imports" |
      tr '\n' ' ')
    [ -n "$imports" ] && [ -z "$strangers" ]
    expect "$dll loads only Windows' own DLLs${strangers:+, not $strangers}" $?
  done
  for line in 'Set t = CreateObject("Tessel.clsTessel")' \
              'Set db = CreateObject("Quarto.clsDatabase")'; do
    grep -qF "$line" "$work/README.txt"
    expect "README.txt shows $line" $?
  done
  finish zip
  ;;
register)
  export WINEPREFIX=$work/prefix
  source "$(dirname "$0")/../testing/wine_checks.sh"
  trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
  mkdir -p "$work/suite" && (cd "$work/suite" && "$cmake" -E tar xf "$zip")
  wineboot -i >/dev/null 2>&1 </dev/null
  expect "wineboot prepares a prefix of its own" $?
  folder=$(winepath -w "$work/suite")
  (cd "$work/suite" && wine cmd /c register.cmd </dev/null)
  expect "register.cmd succeeds" $?
  for server in 'Tessel.clsTessel|Tessel.dll' 'Quarto.clsDatabase|Quarto.dll'; do
    IFS='|' read -r progid dll <<<"$server"
    clsid=$(value_of "HKCR\\$progid\\CLSID" "")
    [ -n "$clsid" ]
    expect "$progid is registered" $?
    value_of "HKCR\\CLSID\\$clsid\\InprocServer32" "" | grep -qixF "$folder\\$dll"
    expect "$progid is served by the zip's $dll" $?
  done
  (cd "$work/suite" && wine cmd /c unregister.cmd </dev/null)
  expect "unregister.cmd succeeds" $?
  expect_removed 'HKCR\Tessel.clsTessel' 'HKCR\Quarto.clsDatabase'
  finish zip
  ;;
*)
  echo "usage: $0 entries ZIP CMAKE OBJDUMP | register ZIP CMAKE" >&2
  exit 2
  ;;
esac
