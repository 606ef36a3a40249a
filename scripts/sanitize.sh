#!/usr/bin/env bash
# Builds the game, its tools and every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs them all: unit, scene and whole-game tests, the fault tests, the stage replay,
# the short soak and the real-window tests (the game itself runs sanitized there too). Any report
# fails the test it happens in.
#   bash scripts/sanitize.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build build-asan -j"$(nproc)"

# The asan test preset (CMakePresets.json) sets the sanitizers' options for every test: SDL,
# fontconfig, X11 and vorbisfile keep memory until exit that no call of ours can free, and the
# suppressions (tests/reliability/lsan.supp) name those libraries only; verify_asan_link_order=0,
# since a window test pins the wall clock with faketime, an LD_PRELOAD library that comes before the
# sanitizer's runtime. Its tests' time limits are four times the ordinary build's.
# Not the packaging test: it builds a .deb from this tree and installs it system-wide, and a
# sanitized build is not what ships. Not the hostile-system test either: on its 30-bit screen SDL
# loads and unloads a display library whose leftovers (112 bytes) LeakSanitizer can only name
# "<unknown module>", so no suppression can cover them. Both run in the ordinary build.
ctest --preset asan -j"$(nproc)" -LE packaging -E '^window\.hostile$' "$@"
