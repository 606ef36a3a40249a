#!/usr/bin/env bash
# Builds the Windows game with Debian's MinGW-w64: installs what it needs with apt-get, builds the
# pinned libraries once into a cache outside the clone (scripts/windows-libs.sh), cross-builds the
# game, its tools and its unit tests into build-windows/, and packs
#   build-windows/barnstorm-VERSION-windows-x86_64.zip   the game, its data, fonts, README and licences
#   build-windows/stage-sim.exe                          the headless stage replay (not in the zip)
# Linux builds are not touched: they keep build/ and Debian's own libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  cmake ninja-build gettext zip unzip wine wine64
  fonts-ipafont-gothic googletest
)
source scripts/packages.sh
install_missing "${packages[@]}"

started=$SECONDS
prefix="$(bash scripts/windows-libs.sh)"
libraries_done=$SECONDS

build=build-windows
cmake --preset windows -DBARNSTORM_WINDOWS_PREFIX="$prefix" "$@"
cmake --build "$build" -j"${BARNSTORM_JOBS:-$(nproc)}"
cmake --build "$build" --target windows-zip
echo "windows: libraries $((libraries_done - started)) s, game and zip $((SECONDS - libraries_done)) s"
ls -l "$build"/barnstorm-*-windows-x86_64.zip "$build/stage-sim.exe"
