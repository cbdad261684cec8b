#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, test and run.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # Tessel: locale-aware case mapping and the number-words oracle
  libicu-dev
  # quillmoor's posting flows are YAML files
  libyaml-cpp-dev
  # the run record's JSON lines
  nlohmann-json3-dev
  # the local classifieds site (its -dev package brings OpenSSL, zlib and brotli headers)
  libcpp-httplib-dev
  # quillmoor's browser pane
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  # faces that stand in for the window's own (Times New Roman, Tahoma, Verdana,
  # Garamond, Lucida Console): Liberation has Times New Roman's metrics
  fonts-liberation fonts-dejavu-core fonts-dejavu-extra fonts-ebgaramond
  # quillmoor's spreadsheet engine: LibreOffice Calc and its UNO SDK
  libreoffice-calc libreoffice-dev libreoffice-dev-common zlib1g-dev libexpat1-dev
  # quillmoor's end-to-end tests: workbook fixtures, a display and a typing user
  python3-xlwt python3-openpyxl python3-xlrd xvfb xauth xdotool
  # the recorded posting, played through the pane's DevTools protocol
  python3-websocket
  # Quarto: unixODBC, the SQLite and PostgreSQL drivers, a server for the
  # PostgreSQL tests, pyodbc for the comparison benchmark
  unixodbc unixodbc-dev odbcinst libsqliteodbc odbc-postgresql postgresql python3-pyodbc
  # Tessel.dll: the Windows cross compiler with widl, and Wine to test it
  mingw-w64 mingw-w64-tools wine wine64
  # the Debian packages: cpack's dependencies (dpkg-shlibdeps, file) and the checks
  # of scripts/check-packages.sh
  dpkg-dev file lintian desktop-file-utils appstream man-db
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages need root: run as root or install them with sudo." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
