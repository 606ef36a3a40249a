#!/usr/bin/env bash
# Builds the game, its tools and every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs them all: unit, scene and whole-game tests, the fault tests, the stage replay,
# the short soak and the real-window tests (the game itself runs sanitized there too). Any report
# fails the test it happens in.
#   bash scripts/sanitize.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBARNSTORM_SANITIZE=address,undefined -DBARNSTORM_WERROR=ON \
  -DBARNSTORM_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"

# SDL, fontconfig, X11 and vorbisfile keep memory until exit that no call of ours can free; the
# suppressions name those libraries only.
# verify_asan_link_order=0: a window test pins the wall clock with faketime, an LD_PRELOAD library
# that comes before the sanitizer's runtime.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:verify_asan_link_order=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/reliability/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build-asan
# Not the packaging test: it builds a .deb from this tree and installs it system-wide, and a
# sanitized build is not what ships. Not the hostile-system test either: on its 30-bit screen SDL
# loads and unloads a display library whose leftovers (112 bytes) LeakSanitizer can only name
# "<unknown module>", so no suppression can cover them. Both run in the ordinary build.
ctest --output-on-failure -j"$(nproc)" --timeout 900 -LE packaging -E '^window\.hostile$' "$@"
