#!/usr/bin/env bash
# Fails when any C++ source of ours differs from what clang-format makes of it
# with the repository's .clang-format; prints the files and how to mend them.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
report=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1) && status=0 || status=$?
if [ "$status" -ne 0 ]; then
  mapfile -t unformatted < <(grep -oE '^[^: ]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)
  [ ${#unformatted[@]} -gt 0 ] || { echo "$report" >&2; exit 1; }
  echo "clang-format differs on ${#unformatted[@]} file(s):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "mend with: clang-format -i ${unformatted[*]}" >&2
  exit 1
fi
echo "formatting: ${#sources[@]} files as clang-format makes them"
