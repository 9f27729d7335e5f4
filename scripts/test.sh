#!/usr/bin/env bash
# Builds everything and runs every test suite: unit, page and end-to-end tests in a debug
# build, the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [[ -f tests/page/package.json ]]; then
  (cd tests/page && npm ci --no-audit --no-fund --loglevel=error)
fi

jobs=$(nproc)
for preset in debug asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
