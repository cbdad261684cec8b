#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the dev (sanitizers)
# and release presets, runs every test (each labelled with its component and
# kind), builds and checks the Debian packages, runs each fuzz target for a
# short bounded time, and proves the Windows builds of Tessel and Quarto under
# Wine.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

echo "== formatting"
scripts/check-format.sh

for preset in dev release; do
  echo "== build and test: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  /usr/bin/python3 scripts/check-test-labels.py "build/$preset"
  # Tests that share something hold a lock on it (RESOURCE_LOCK); the rest
  # run side by side, as many as the machine has cores.
  ctest --preset "$preset" -j "$(nproc)"
done

echo "== Debian packages of the release build"
scripts/check-packages.sh

echo "== fuzz (short runs)"
scripts/run-fuzzers.sh "${FUZZ_SECONDS:-10}"

echo "== Tessel.dll and Quarto.dll under Wine (mingw preset)"
scripts/run-wine-tests.sh

echo "== all tests passed"
