#!/usr/bin/env bash
# Builds the release program's Debian package; with --install, also installs it with apt.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") install=no ;;
  --install) install=yes ;;
  *) echo "usage: scripts/package.sh [--install]" >&2; exit 2 ;;
esac
scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package
rm -f build/package/package/*.deb
cpack --preset package >/dev/null
debs=(build/package/package/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "package: CPack made no single .deb in build/package/package" >&2
  exit 1
fi
echo "package: ${debs[0]}"
if [[ $install == yes ]]; then
  if [[ $(id -u) -eq 0 ]]; then SUDO=; elif command -v sudo >/dev/null; then SUDO=sudo; else
    echo "package: run as root (or install sudo) to install ${debs[0]}" >&2
    exit 1
  fi
  # apt wants a path with a slash to take the argument as a file rather than a package name.
  $SUDO apt-get install -y "./${debs[0]}"
fi
