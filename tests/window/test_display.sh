#!/usr/bin/env bash
# Scaling and fullscreen in a real window under Xvfb with a window manager: F11 and Alt+Enter switch
# to the whole screen and back, the picture is the 640x480 one scaled by whole pixels and centred on
# black, and the chords are the kit's: they never end a wait for any key. The window carries the
# game's class and icon.
# Usage: test_display.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
XVFB_SCREEN=1920x1080x24
WAIT_SECONDS=60
source "$(dirname "$0")/lib.sh"
start_xvfb
start_wm

client_size() { xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
wait_size() {
  local i
  for i in $(seq 1 $((WAIT_SECONDS * 10))); do
    [ "$(client_size)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the window is $(client_size), not $1 ($2)"
}

# The screen checks of lib.sh read a 640x480 picture: take the picture out of whatever the window
# shows (the largest whole multiple of 640x480, centred) and bring it back to 640x480, pixel for pixel.
shot() {
  picture_of "$WID" "$WORK/raw.png" 2>/dev/null || return 1
  local w h k
  read -r w h < <(identify -format '%w %h' "$WORK/raw.png")
  k=$((w / 640 < h / 480 ? w / 640 : h / 480))
  convert "$WORK/raw.png" -crop "$((640 * k))x$((480 * k))+$(((w - 640 * k) / 2))+$(((h - 480 * k) / 2))" +repage \
    -sample '640x480!' "$WORK/shot.png"
}

# The title picture (a still part of the title screen) as the window shows it at scale K, against
# the same part of the 640x480 reference scaled K times by repeating pixels: every pixel equal.
TITLE_AREA="500x280+70+60"
same_title_as_reference() {
  local k=$1 w h
  read -r w h < <(identify -format '%w %h' "$WORK/raw.png")
  local x=$(((w - 640 * k) / 2)) y=$(((h - 480 * k) / 2))
  convert "$WORK/reference.png" -crop "$TITLE_AREA" +repage -sample "$((100 * k))%" "$WORK/expected.png"
  convert "$WORK/raw.png" -crop "$((500 * k))x$((280 * k))+$((x + 70 * k))+$((y + 60 * k))" +repage "$WORK/actual.png"
  local differing
  # SDL widens RGB565 to the screen's 8 bits a channel one way when it copies and another when it
  # stretches: the same pixel may come out one level apart. Blur or a shifted pixel is far more.
  differing=$(compare -metric AE -fuzz 1% "$WORK/expected.png" "$WORK/actual.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || { echo "  $differing pixels differ at scale $k" >&2; return 1; }
  # Around the picture, black.
  [ "$x" = 0 ] || below "$(convert "$WORK/raw.png" -crop "${x}x${h}+0+0" +repage -colorspace Gray -format '%[fx:maxima]' info:)" 0.01
}

# The reference: the title at scale 1.
GAME_ARGS=(--scale 1)
start_game
wait_for "the title screen" on_title
cp "$WORK/raw.png" "$WORK/reference.png"
grep -q 'WM_CLASS(STRING) = "barnstorm", "barnstorm"' < <(xprop -id "$WID" WM_CLASS) ||
  fail "the window's class is not barnstorm: $(xprop -id "$WID" WM_CLASS)"
icon=$(xprop -id "$WID" -notype 32c _NET_WM_ICON || true)
grep -q '^_NET_WM_ICON = 64, 64,' <<<"$icon" || fail "the window has no 64x64 icon: ${icon:0:200}"
"$XCLOSE" "$WID"
wait_exit
echo "ok: the window's class and icon"

# The title as the window shows it fitted to the screen's height (1440x1080 on 1920x1080, centred),
# against the reference scaled by ImageMagick pixel by pixel: sharp scaling mixes only the screen
# pixels across a border of two picture pixels, so nearly all match; a smooth scale would match few.
same_title_fitted() {
  local w h
  read -r w h < <(identify -format '%w %h' "$WORK/raw.png")
  local pw=$((h * 4 / 3))
  local x=$(((w - pw) / 2))
  # The title area from picture column 72, which lands on a whole screen pixel (72 * 2.25 = 162).
  convert "$WORK/reference.png" -crop 496x280+72+60 +repage -sample 225% "$WORK/expected.png"
  convert "$WORK/raw.png" -crop "1116x630+$((x + 162))+135" +repage "$WORK/actual.png"
  local differing
  differing=$(compare -metric AE -fuzz 1% "$WORK/expected.png" "$WORK/actual.png" null: 2>&1 || true)
  # At 2.25 times 6 of 9 columns and rows lie wholly inside one picture pixel.
  [ "${differing%%.*}" -lt $((1116 * 630 / 4)) ] || { echo "  $differing pixels differ fitted" >&2; return 1; }
  below "$(convert "$WORK/raw.png" -crop "${x}x${h}+0+0" +repage -colorspace Gray -format '%[fx:maxima]' info:)" 0.01
}

# F11 from a window of scale 2 to the whole 1920x1080 screen (fitted to its height, centred) and back;
# with --scaling whole, scale 2 again there.
GAME_ARGS=(--scale 2)
start_game
wait_size 1280x960 "--scale 2"
wait_for "the title at scale 2" same_title_as_reference 2
xdotool key F11
wait_size 1920x1080 "after F11"
wait_for "the title fullscreen, fitted to the height" same_title_fitted
"$XCLOSE" "$WID"
wait_exit
GAME_ARGS=(--window --scale 2 --scaling whole)
start_game
wait_size 1280x960 "--scale 2"
wait_for "the title at scale 2" same_title_as_reference 2
xdotool key F11
wait_size 1920x1080 "after F11"
wait_for "the title fullscreen, centred at scale 2" same_title_as_reference 2
grep -qx 'display=fullscreen' "$XDG_CONFIG_HOME/barnstorm/settings.conf" || fail "fullscreen is not remembered"
xdotool key F11
wait_size 1280x960 "after F11 again"
wait_for "the title at scale 2 again" same_title_as_reference 2
grep -qx 'display=window' "$XDG_CONFIG_HOME/barnstorm/settings.conf" || fail "the window is not remembered"
echo "ok: F11 there and back"
"$XCLOSE" "$WID"
wait_exit

# During the stage intro's wait for any key: F11 and Alt+Enter switch the display, and the wait goes
# on until a key of the game's own is pressed.
GAME_ARGS=(--scale 1)
start_game
title_to_intro_prompt
xdotool key F11
wait_size 1920x1080 "F11 during the wait"
xdotool key alt+Return
wait_size 640x480 "Alt+Enter during the wait"
xdotool keydown alt
sleep 0.5
xdotool key Return
wait_size 1920x1080 "Alt held, then Enter"
xdotool keyup alt
sleep 1
wait_for "the intro still waiting after the chords" story_shown
run_started && fail "a window chord ended the wait for any key"
press x
wait_for "the run to start" run_started
press Escape
wait_exit
[ "$EXIT_CODE" = 0 ] || fail "Escape during the run exited with $EXIT_CODE"
echo "ok: F11 and Alt+Enter do not end a wait for any key"

echo "display test passed"
