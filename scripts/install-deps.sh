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
  # quillmoor's spreadsheet engine: LibreOffice Calc through UNO (the SDK's
  # cppumaker writes the API headers at build time), zlib for the zip check
  libreoffice-calc libreoffice-dev libreoffice-dev-common zlib1g-dev
  # its tests write and read workbooks with Debian's /usr/bin/python3
  python3-xlwt python3-openpyxl python3-xlrd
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
