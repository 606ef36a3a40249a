#!/usr/bin/env bash
# A Japanese keyboard's Zenkaku/Hankaku key as a real X server sends it: under the jp layout it is X
# keycode 49, where a US keyboard has its backquote. The SDL platform must take it for the kanji key,
# a lock key that never ends a wait for a key, and still take a US backquote for a key like any other.
# Usage: test_kanji_key.sh SDL_PLATFORM_TESTS SOURCE_DIR
TESTS=$1 SOURCE_DIR=$2
source "$SOURCE_DIR/tests/window/lib.sh"
start_xvfb
mkdir -p "$WORK/game"
cd "$WORK/game"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$TESTS" --gtest_also_run_disabled_tests \
  --gtest_filter='KeyboardOnX11.DISABLED_ZenkakuHankakuIsALockKeyWhileTheBackquoteEndsTheWait' >"$WORK/out.txt" 2>&1 ||
  { cat "$WORK/out.txt"; fail "the keys as X11 sends them"; }
grep -q '^\[  PASSED  \] 1 test' "$WORK/out.txt" || { cat "$WORK/out.txt"; fail "the test did not run"; }
echo "PASS: the kanji key and the backquote as X11 sends them"
