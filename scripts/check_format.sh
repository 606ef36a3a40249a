#!/usr/bin/env bash
# Fails when a C or C++ file of the project differs from what the root .clang-format makes of it,
# naming each file and line, or when any file of the repository still holds the markers of a merge's
# conflict (a document merged by hand is the usual one). Part of the test command (CTest test
# house.format).
#   bash scripts/check_format.sh    fix with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h')
else
  # A source tarball: every C/C++ file outside build trees.
  mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) \
    -print | sort)
fi
clang-format --dry-run --Werror "${files[@]}"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  if conflicts=$(git grep -nIE '^(<{7} |>{7} |={7}$)'); then
    echo "a merge's conflict left unresolved:" >&2
    echo "$conflicts" >&2
    exit 1
  fi
fi
echo "${#files[@]} C/C++ files formatted as .clang-format asks"
