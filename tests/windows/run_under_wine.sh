#!/usr/bin/env bash
# Runs a Windows console program under Wine in a Wine prefix of its own, made in a temporary
# folder and removed afterwards with the Wine server that served it.
# Usage: run_under_wine.sh WINE64 PROGRAM.exe [ARGUMENT...]
set -uo pipefail
wine=$1
shift

prefix=$(mktemp -d "${TMPDIR:-/tmp}/brivelta-wine.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix "$(dirname "$wine")/wineserver" -k >/dev/null 2>&1
  rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No web-engine or .NET installers when the prefix is made; no display is needed.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

"$wine" "$@"
