#!/usr/bin/env bash
# The game's window: title, client size, Log.txt, M's notice, closing it, and starting with no display.
# Usage: test_window.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
source "$(dirname "$0")/lib.sh"

# With no display the kit cannot start: exit code -1 and the reason on stderr, for the game and for a
# replay alike (both start the kit the same way).
mkdir -p "$WORK/nodisplay"
for args in "" "--replay $SOURCE_DIR/bench/replays/cow-whole-game.replay"; do
  code=0
  # shellcheck disable=SC2086 # the arguments are words on purpose
  (cd "$WORK/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY "$GAME" $args) >"$WORK/out.txt" 2>"$WORK/err.txt" ||
    code=$?
  [ "$code" = 255 ] || fail "'$args' with no display exited with $code, not -1; it said: $(cat "$WORK/err.txt")"
  # (libwayland may add a line of its own about XDG_RUNTIME_DIR.)
  grep -qxF "barnstorm: cannot start: no display (DISPLAY is not set)" "$WORK/err.txt" ||
    fail "'$args' with no display said: $(cat "$WORK/err.txt")"
done

start_xvfb
start_game
[ "$(xdotool getwindowname "$WID")" = "DxLib" ] || fail "window title is not DxLib"
geometry=$(xwininfo -id "$WID")
grep -q 'Width: 640' <<<"$geometry" || fail "client area is not 640 wide: $geometry"
grep -q 'Height: 480' <<<"$geometry" || fail "client area is not 480 high: $geometry"
wait_for "the title screen" on_title
grep -q 'started' "$WORK/game/Log.txt" || fail "Log.txt does not say the kit started"
if grep -q 'could not be \(opened\|loaded\)' "$WORK/game/Log.txt"; then fail "a picture failed to load"; fi

# M while the title waits for a key: the notice comes up in the black band above the title picture,
# without a key for the game, and goes again by itself.
notice_shown() { above "$(region_mean 60 16 290 40)" 0.1; }
notice_gone() { below "$(region_mean 60 16 290 40)" 0.02; }
notice_gone || fail "the band above the title picture is not black before M"
press m
wait_logged "music muted"
wait_for "the music notice" notice_shown
wait_for "the music notice to go" notice_gone
on_title || fail "M changed the title screen"

# Closing the window (as a window manager's close button does) ends the program with 0.
"$XCLOSE" "$WID"
wait_exit
[ "$EXIT_CODE" = 0 ] || fail "closing the window exited with $EXIT_CODE"
grep -q 'shut down' "$WORK/game/Log.txt" || fail "the kit was not shut down"
echo "window test passed"
