# Sourced by the Wine tests' scripts: their "ok"/"not ok" lines and counts,
# and the registry look-ups of the registration tests. The tests register
# DLLs, so they refuse to run outside a prefix of their own.
: "${WINEPREFIX:?the Wine tests need a throwaway prefix in WINEPREFIX (scripts/run-wine-tests.sh makes one)}"

passed=0
failed=0

# expect NAME STATUS: a check that passed when STATUS is 0.
expect() {
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok - $1"
  else
    failed=$((failed + 1))
    echo "not ok - $1"
  fi
}

# finish TAG: prints "TAG: N passed, M failed"; fails when a check did.
finish() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# The value of KEY named NAME ("" for the default), as `reg query` prints it.
query() {
  local key=$1 name=$2
  if [ -z "$name" ]; then
    wine reg query "$key" /ve 2>/dev/null
  else
    wine reg query "$key" /v "$name" 2>/dev/null
  fi | tr -d '\r'
}

# The data of KEY's value NAME ("" for the default) alone.
value_of() {
  query "$1" "$2" | awk -F '    ' 'NF >= 4 { print $4 }'
}

# expect_registry "KEY|VALUE NAME|DATA"...: each value holds its data.
expect_registry() {
  local entry key name data
  for entry in "$@"; do
    IFS='|' read -r key name data <<<"$entry"
    query "$key" "$name" | grep -qiF -- "$data"
    expect "registry $key ${name:-(default)} = $data" $?
  done
}

# expect_removed KEY...: each key is gone.
expect_removed() {
  local key
  for key in "$@"; do
    ! wine reg query "$key" >/dev/null 2>&1
    expect "registry $key removed" $?
  done
}

# expect_server_registered DLL PROGID CLSID LIBRARY LIBID INTERFACE IID: the
# keys regsvr32 writes for one of the suite's servers, DLL being its Windows
# file name.
expect_server_registered() {
  local dll=$1 progid=$2 clsid=$3 library=$4 libid=$5 interface=$6 iid=$7
  expect_registry \
    "HKCR\\$progid\\CLSID||$clsid" \
    "HKCR\\CLSID\\$clsid\\ProgID||$progid" \
    "HKCR\\CLSID\\$clsid\\InprocServer32||$dll" \
    "HKCR\\CLSID\\$clsid\\InprocServer32|ThreadingModel|Apartment" \
    "HKCR\\TypeLib\\$libid\\1.0||$library" \
    "HKCR\\TypeLib\\$libid\\1.0\\0\\win64||$dll" \
    "HKCR\\Interface\\$iid||$interface" \
    "HKCR\\Interface\\$iid\\TypeLib||$libid"
}

# expect_server_removed PROGID CLSID LIBID IID: and that they are gone.
expect_server_removed() {
  expect_removed "HKCR\\$1" "HKCR\\CLSID\\$2" "HKCR\\TypeLib\\$3" "HKCR\\Interface\\$4"
}
