#!/usr/bin/env bash
# The packed Windows game, unpacked anywhere and started under Wine, shows the same title as the Linux
# game, pixel for pixel; it opens its window at once with no sound device, and finds its font.
# Usage: test_title.sh WINE_RUN ZIP LINUX_GAME SOURCE_DIR
WINE_RUN=$1 ZIP=$2 GAME=$3 SOURCE_DIR=$4
source "$SOURCE_DIR/tests/window/lib.sh"
source "$(dirname "$0")/lib.sh"
[ -x "$GAME" ] || fail "no Linux game at $GAME to compare with (build it first: scripts/build.sh)"

unpack_zip
start_xvfb

# The Linux title, in the game as written (C locale).
start_game
wait_for "the Linux title screen" on_title
still_shot "$WORK/linux.png"
kill "$GAME_PID"
wait "$GAME_PID" || true
GAME_PID=""

launch_windows_game
echo "barnstorm.exe: window after $LAUNCH_MS ms"
wait_for "the Windows title screen" on_title
still_shot "$WORK/windows.png"

size=$(identify -format '%wx%h' "$WORK/windows.png")
[ "$size" = 640x480 ] || fail "the Windows window is $size, not 640x480"
differing=$(compare -metric AE "$WORK/linux.png" "$WORK/windows.png" "$WORK/difference.png" 2>&1 || true)
[ "$differing" = 0 ] ||
  fail "the Windows title differs from the Linux one in $differing pixels (see $WORK/difference.png)"

# Wine has no MS Gothic: the font is the one the zip brings. Nor has this machine a sound device:
# the game says so and plays on silent.
wait_logged "started"
grep -q '^.*font: .*ipag\.ttf' "$FOLDER/Log.txt" || fail "Log.txt does not name the bundled IPAGothic: $(cat "$FOLDER/Log.txt")"
grep -q 'no sound\|audio: dummy' "$FOLDER/Log.txt" || fail "Log.txt does not tell of the silent start: $(cat "$FOLDER/Log.txt")"

# Escape quits from the title, and the exit code is the game's.
xdotool windowfocus --sync "$WID" 2>/dev/null || true
press Escape
wait_exit
[ "$EXIT_CODE" = 0 ] || fail "Escape on the title exited with $EXIT_CODE"
echo "windows title test passed"
