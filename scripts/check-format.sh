#!/usr/bin/env bash
# Fails when a C or C++ file of the tree differs from what .clang-format makes of it, and names
# the files. Run scripts/check-format.sh --fix to format them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.c')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run -Werror "${files[@]}"
