#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# This is the one list; the run and test commands both call this script.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build pkg-config g++
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libx11-dev libnotify-dev
  libbrotli-dev nlohmann-json3-dev
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick dbus python3-gi python3-xlib gir1.2-glib-2.0
  chromium nodejs
  # the house style's check (the tree is formatted with .clang-format)
  clang-format
  # the desktop portal's frontend (hot keys under Wayland) and a window manager for minimizing
  xdg-desktop-portal openbox
  # Windows cross build: compiler and resource compiler, Wine to run its tests, the icon's
  # renderer (python3-gi above with GdkPixbuf and its SVG loader)
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 gir1.2-gdkpixbuf-2.0 librsvg2-common
  # Debian package and its checks: dpkg-shlibdeps, the desktop entry's and AppStream validators
  dpkg-dev desktop-file-utils appstream
  # fuzz targets: clang 19 is Debian 12's first clang that compiles libstdc++ 12's <expected>
  # (it needs __cpp_concepts 202002); its runtime package carries libFuzzer and the sanitizers
  clang-19 libclang-rt-19-dev
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

# Debian's nodejs comes without npm (a package of its own), while a nodejs built elsewhere may
# carry npm inside and conflict with Debian's: ask for the package only when the command is absent.
if ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

if ! command -v apt-get >/dev/null; then
  echo "install-deps: this is not a Debian system; install these packages: ${missing[*]}" >&2
  exit 1
fi
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null; then SUDO=sudo; else
    echo "install-deps: run as root (or install sudo) to install: ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -q || ! $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "install-deps: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
