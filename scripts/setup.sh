#!/usr/bin/env bash
# Installs every Debian package barnstorm needs to build, run and test, those that are missing only:
# with everything installed it asks no package manager. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3 clang-format
  libsdl2-dev libsdl2-ttf-dev libvorbis-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-dejavu-core
  googletest libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils x11-xkb-utils x11-apps imagemagick faketime openbox
  clang llvm libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file lintian man-db
  gettext librsvg2-bin
)

source "$(dirname "$0")/packages.sh"
install_missing "${packages[@]}"
