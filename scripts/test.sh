#!/usr/bin/env bash
# Builds everything and runs every test suite: unit, page and end-to-end tests in a debug
# build, the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, short runs
# of the fuzz targets.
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

# --- Fuzz targets (clang, libFuzzer): each runs from its seeds for a short fixed time, and the
# origin parser is compared with Node's URL over a fixed-seed sample. scripts/fuzz-long.sh
# runs them long.
echo "== fuzz build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
echo "== fuzz runs"
ctest --preset fuzz -j 2
# --- end of the fuzz targets

# --- Windows cross build: the asset tool built for this machine, then the Windows program and
# its tests, which run under Wine in a Wine prefix of their own (the desktop tests each on a Wine
# virtual desktop in an Xvfb of their own).
echo "== windows build"
cmake --preset windows-host >/dev/null
cmake --build --preset windows-host -j "$jobs"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
echo "== windows tests"
ctest --preset windows -j "$jobs"
# --- end of the Windows cross build

# --- The installed program: a release build of the program alone, installed into a scratch
# folder, its desktop files validated, the installed program started, the Debian package made.
echo "== package build"
cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs"
echo "== package tests"
BRIVELTA_PACKAGE_BUILD=build/package BRIVELTA_ARTIFACTS=build/package/artifacts \
  /usr/bin/python3 tests/package/test_package.py -v
# --- end of the installed program
