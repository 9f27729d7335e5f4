#!/usr/bin/env bash
# Builds the release program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release -DBRIVELTA_TESTS=OFF >/dev/null
cmake --build --preset release --target brivelta-desktop
exec build/release/src/brivelta-desktop "$@"
