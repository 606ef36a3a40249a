#!/usr/bin/env bash
# Builds the pinned libraries the Windows game links (SDL2, SDL2_ttf, FreeType, Ogg, Vorbis) as
# static MinGW-w64 libraries, once, into a cache outside the clone, and prints the folder they are
# installed in. The folder is named by a key made of the archives' sums, this script, the toolchain
# file and the compilers' versions: any change there builds a new set; the same key is reused.
# Nothing is downloaded: the sources are the archives in third_party/, checked against SHA256SUMS.
# Progress goes to stderr; stdout carries only the folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
jobs="${BARNSTORM_JOBS:-$(nproc)}"

(cd third_party && sha256sum --quiet -c SHA256SUMS) >&2

key="$({
  cat third_party/SHA256SUMS "$0" "$toolchain"
  "$cc" --version | head -n 1
  "$cxx" --version | head -n 1
} | sha256sum | cut -c1-16)"
cache="${BARNSTORM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/barnstorm}"
prefix="$cache/windows-$key"
if [ -f "$prefix/.complete" ]; then
  echo "windows libraries: cached in $prefix" >&2
  echo "$prefix"
  exit 0
fi

# Installed straight into its folder, whose .complete marks it whole: an interrupted build is never
# taken for a finished one and is started again from nothing.
rm -rf "$prefix"
mkdir -p "$prefix"
work="$(mktemp -d "${TMPDIR:-/tmp}/barnstorm-windows-libs.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"

started=$SECONDS
common=(
  -G Ninja
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DBARNSTORM_WINDOWS_PREFIX="$prefix"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=OFF
)

# build NAME ARCHIVE LICENCE-FILES CMAKE-OPTIONS...
# The licence files go into <prefix>/licenses/NAME/, from where the Windows zip takes them.
build() {
  local name="$1" archive="$2" licences="$3"
  shift 3
  local t=$SECONDS
  echo "windows libraries: building $name" >&2
  mkdir -p "$work/src/$name" "$prefix/licenses/$name"
  tar -xzf "third_party/$archive" -C "$work/src/$name" --strip-components=1
  for licence in $licences; do
    cp "$work/src/$name/$licence" "$prefix/licenses/$name/"
  done
  cmake -S "$work/src/$name" -B "$work/build/$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; return 1; }
  cmake --build "$work/build/$name" -j"$jobs" >>"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; return 1; }
  cmake --install "$work/build/$name" >>"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; return 1; }
  echo "windows libraries: $name took $((SECONDS - t)) s" >&2
}

build ogg libogg-1.3.6.tar.gz COPYING -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
build vorbis libvorbis-1.3.7.tar.gz COPYING -DBUILD_TESTING=OFF
# FreeType reads only the game's TrueType fonts: no compressed fonts, no PNG glyphs, no shaping.
build freetype freetype-2.13.3.tar.gz "LICENSE.TXT docs/FTL.TXT" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
# SDL2 with what the game uses: video and its renderers, events, keyboard, joysticks and game
# controllers (XInput, DirectInput, raw input, Windows.Gaming.Input), audio (WASAPI, DirectSound,
# winmm, dummy), timers, threads and the user's folders. No haptics, sensors, power, locale, HIDAPI,
# Vulkan or OpenGL ES, and none of SDL's tests.
build sdl2 SDL2-2.32.10.tar.gz LICENSE.txt \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_HIDAPI=OFF \
  -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF -DSDL_DISKAUDIO=OFF -DSDL_OFFSCREEN=OFF -DSDL_CCACHE=OFF
build sdl2_ttf SDL2_ttf-2.24.0.tar.gz LICENSE.txt \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON

touch "$prefix/.complete"
echo "windows libraries: built in $((SECONDS - started)) s into $prefix" >&2
echo "$prefix"
