#!/usr/bin/env bash
# The built game in a real window under Xvfb, started with broken files and missing devices, and
# knocked out of focus in the middle of the stage run.
# Usage: test_faults_window.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
source "$SOURCE_DIR/tests/window/lib.sh"
start_xvfb

THIEF_PID=""
trap 'report_unexpected_exit $?; cleanup; [ -n "$THIEF_PID" ] && kill "$THIEF_PID" 2>/dev/null || true' EXIT

# Each named file is written to Log.txt exactly once.
expect_logged_once() {
  local name count
  for name in "$@"; do
    count=$(grep -c "\"data/$name\"" "$WORK/game/Log.txt" || true)
    [ "$count" = 1 ] || fail "data/$name is in Log.txt $count times, not once"
  done
}
# A key pressed while the game is between two waits (a few retraces after drawing a screen) could come
# and go unseen; these press again until what they wait for happens.
press_until_logged() {
  local key="$1" what="$2" i
  for i in $(seq 1 $((WAIT_SECONDS * 2))); do
    logged "$what" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game exited while waiting for '$what' in Log.txt"
    press "$key"
    sleep 0.35
  done
  fail "Log.txt never said '$what'"
}
press_until_exit() {
  local i
  for i in $(seq 1 $((WAIT_SECONDS * 2))); do
    kill -0 "$GAME_PID" 2>/dev/null || return 0
    press "$1" 2>/dev/null || true
    sleep 0.35
  done
}
expect_exit_0() {
  wait_exit
  [ "$EXIT_CODE" = 0 ] || fail "$1: exit code $EXIT_CODE"
  grep -q 'shut down' "$WORK/game/Log.txt" || fail "$1: the kit was not shut down"
  echo "ok: $1"
}

mkdir -p "$WORK/game"
title_pictures="title.bmp start.bmp end.bmp kubiwa.bmp choose-icon.bmp"

# 1. The title's pictures are whole; every other picture is cut in half or is not a BMP at all; the
#    music is cut short or not Ogg; sound goes to SDL's dummy device. The title shows, the rest is
#    gaps and silence.
rm -rf "$WORK/game/data"
cp -r "$SOURCE_DIR/data" "$WORK/game/data"
broken=()
flip=0
for file in "$WORK"/game/data/*.bmp; do
  name=$(basename "$file")
  case " $title_pictures " in *" $name "*) continue ;; esac
  if [ $flip = 0 ]; then head -c "$(($(stat -c %s "$file") / 2))" "$file" >"$file.cut" && mv "$file.cut" "$file"
  else echo "not a picture" >"$file"; fi
  flip=$((1 - flip))
  broken+=("$name")
done
head -c 30000 "$SOURCE_DIR/data/way.ogg" >"$WORK/game/data/way.ogg"
cp "$SOURCE_DIR/data/title.bmp" "$WORK/game/data/title.ogg"
echo "not music" >"$WORK/game/data/boss.ogg"
start_game_with SDL_AUDIODRIVER=dummy
wait_for "the title screen" on_title
wait_logged 'music "data/title.ogg"'
press z
press_until_logged z 'music "data/way.ogg"' # the select screen (all gaps) was passed with Z
press_until_exit Escape
expect_exit_0 "broken pictures and music"
# ending.bmp is only asked for at the ending, and boss.ogg only in the boss run.
names=()
for name in "${broken[@]}"; do [ "$name" = ending.bmp ] || names+=("$name"); done
expect_logged_once "${names[@]}" title.ogg way.ogg
logged 'audio: dummy driver' || fail "Log.txt does not name the dummy sound driver"

# 2. No data folder, no font, no sound driver at all: the window opens on a black title; Escape ends.
rm -rf "$WORK/game/data"
mkdir -p "$WORK/fonts"
cat >"$WORK/fonts/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$WORK/fonts/cache</cachedir></fontconfig>
EOF
start_game_with SDL_AUDIODRIVER=no-such-driver FONTCONFIG_FILE="$WORK/fonts/fonts.conf"
wait_logged 'music "data/title.ogg"'
press_until_exit Escape
expect_exit_0 "no data folder, no font, no sound"
expect_logged_once caw.bmp NIWATORI.bmp title.bmp dog.bmp back-1.bmp title.ogg
logged 'no sound' || fail "Log.txt does not say there is no sound"
logged 'no font' || fail "Log.txt does not say there is no font"

# 3. Mid-run, another window takes the focus: the game stands still (the storm's debris would move
#    every frame) until it gets the focus back, then plays on.
ln -sfn "$SOURCE_DIR/data" "$WORK/game/data"
start_game_with SDL_AUDIODRIVER=dummy
title_to_intro_prompt
xdotool keydown Right
wait_for "the run to start" run_started
shot && cp "$WORK/shot.png" "$WORK/previous.png"
moving() {
  local same
  same=$(compare -metric AE "$WORK/shot.png" "$WORK/previous.png" null: 2>&1 || true)
  cp "$WORK/shot.png" "$WORK/previous.png"
  [ "${same%% *}" != 0 ]
}
still() { ! moving; }
wait_for "the run to move" moving
xev -geometry 200x100+800+600 >/dev/null 2>&1 &
THIEF_PID=$!
thief=""
for i in $(seq 1 $((WAIT_SECONDS * 10))); do
  thief=$(xdotool search --onlyvisible --name '^Event Tester$' 2>/dev/null | head -n1 || true)
  [ -n "$thief" ] && break
  sleep 0.1
done
[ -n "$thief" ] || fail "the other window did not appear"
xdotool windowfocus --sync "$thief"
# Two screenshots alike could also be a busy machine's stall: the game says when it stands still.
wait_logged "the window is inactive: the game stands still"
wait_for "the game to stand still" still
for i in 1 2 3 4 5 6 7 8; do
  shot
  still || fail "the game moved while another window had the focus"
  kill -0 "$GAME_PID" || fail "the game exited while out of focus"
done
echo "ok: out of focus, the game stands still"
xdotool windowfocus --sync "$WID"
wait_logged "the window is active again"
wait_for "the run to move again" moving
xdotool keyup Right
press_until_exit Escape
expect_exit_0 "focus lost and regained mid-run"
echo "faults window test passed"
