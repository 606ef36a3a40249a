#!/usr/bin/env bash
# Builds barnstorm as a web page into build-web/: index.html with its .js, .wasm and .data, the page's
# script, the stage's music fetched after the first frame, the icons, manifest and service worker that
# make it installable and playable offline (web/make_site.py): a static folder any web server serves
# as it is (python3 -m http.server -d build-web).
# Installs what it needs with apt-get (Debian's emscripten, fontTools, the font), builds SDL2,
# SDL2_ttf, FreeType, libogg and libvorbis from the pinned archives with emscripten once, into a cache
# outside the clone, then the game and stage-sim (for node) in build-web-cmake/.
#   BARNSTORM_CACHE          where built libraries are kept (default ~/.cache/barnstorm)
#   BARNSTORM_THIRD_PARTY    the archives (default third_party/ of the clone)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# chromium and npm: tests/web drives the page in headless Chromium.
packages=(emscripten python3-fonttools fonts-ipafont-gothic gettext cmake make nodejs chromium)
source scripts/packages.sh
install_missing "${packages[@]}"
# emcc runs its JavaScript optimizer under node, which finds Debian's acorn only here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

archives=${BARNSTORM_THIRD_PARTY:-$root/third_party}
[ -f "$archives/SHA256SUMS" ] || { echo "web.sh: no pinned archives in $archives" >&2; exit 1; }
# The libraries are rebuilt when the archives, their recipe or the compiler change.
key=$({
  cat "$archives/SHA256SUMS"
  sha256sum <scripts/web_libs.sh
  emcc --version | sed -n 1p # the whole output read: no broken pipe
} | sha256sum | cut -c1-16)
cache=${BARNSTORM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/barnstorm}
prefix=$cache/web-$key
if [ ! -f "$prefix/.complete" ]; then
  echo "web.sh: building the libraries into $prefix"
  rm -rf "$prefix"
  start=$SECONDS
  bash scripts/web_libs.sh "$archives" "$prefix" # marks it complete last
  echo "web.sh: libraries built in $((SECONDS - start)) s"
fi

export EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# CMake keeps what pkg-config said: libraries built afresh elsewhere need a fresh configure.
if [ "$(cat build-web-cmake/.libraries 2>/dev/null)" != "$prefix" ]; then
  rm -f build-web-cmake/CMakeCache.txt
  mkdir -p build-web-cmake
  echo "$prefix" >build-web-cmake/.libraries
fi
emcmake cmake --preset web -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >build-web-cmake.log 2>&1 ||
  { cat build-web-cmake.log; exit 1; }
rm -f build-web-cmake.log
cmake --build --preset web -j"${BARNSTORM_JOBS:-$(nproc)}"

python3 web/make_site.py build-web-cmake . build-web
echo "web.sh: build-web/ is ready; serve it with: python3 -m http.server -d build-web"
