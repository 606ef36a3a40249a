# Helpers for tests that drive the built game in a real window under Xvfb, as a player would.
# Source it; set GAME (the barnstorm executable), SOURCE_DIR and XCLOSE first. Every wait polls for
# what it expects with a generous bound instead of sleeping a fixed time, so a loaded machine is slow
# but not flaky.

set -euo pipefail

WAIT_SECONDS=${WAIT_SECONDS:-30}
WORK=$(mktemp -d)
# The Xvfb screen (WIDTHxHEIGHTxDEPTH) and the arguments the game starts with; set them before use.
XVFB_SCREEN=${XVFB_SCREEN:-1024x768x24}
GAME_ARGS=()
# The game remembers the player's display choices: never in the real home of whoever runs the tests.
export XDG_CONFIG_HOME="$WORK/config"
# What the game keeps for the player (replays) goes to the test's own directory, never to $HOME.
export XDG_STATE_HOME="$WORK/state"
XVFB_PID=""
GAME_PID=""
WID=""
# Where the game runs and writes its Log.txt.
GAME_DIR="$WORK/game"

FAILED=""
# The last command that failed (the shell stops on it: set -e), for a failure fail() did not report.
LAST_FAILED_COMMAND=""
set -E
trap 'LAST_FAILED_COMMAND="line $LINENO: $BASH_COMMAND"' ERR

report_failure() {
  FAILED=1
  echo "FAIL: $*" >&2
  # An X server that went away explains every later failure to reach it.
  if [ -n "$XVFB_PID" ] && ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "the Xvfb server (pid $XVFB_PID) is gone; its log:" >&2
    sed 's/^/  Xvfb: /' "$WORK/xvfb.log" >&2 2>/dev/null || true
  elif [ -n "${DISPLAY:-}" ] && ! xdpyinfo >/dev/null 2>&1; then
    echo "the X server $DISPLAY runs but takes no connections" >&2
  fi
  if [ -n "$WID" ] && [ -n "${DISPLAY:-}" ]; then
    picture_of root "$WORK/failure.png" 2>/dev/null && echo "screen at failure: $WORK/failure.png" >&2 || true
  fi
  if [ -f "$GAME_DIR/Log.txt" ]; then sed 's/^/  Log.txt: /' "$GAME_DIR/Log.txt" >&2; fi
}

fail() {
  report_failure "$@"
  exit 1
}

# Whether Log.txt has a line with the text; and waiting for one (a table of cases names the case in
# CASE). The game writes some lines after its window appears (the seed, the first frame), so a test
# reads those by waiting, never at once.
logged() { [ -f "$GAME_DIR/Log.txt" ] && grep -qF -- "$1" "$GAME_DIR/Log.txt"; }
wait_logged() {
  local i
  for i in $(seq 1 $((WAIT_SECONDS * 10))); do
    logged "$1" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "${CASE:+$CASE: }the game exited while waiting for '$1' in Log.txt"
    sleep 0.1
  done
  fail "${CASE:+$CASE: }Log.txt never said '$1'"
}

WM_PID=""

# On the way out with a failure nobody reported (a command failed under set -e), say which and what
# the X server and the game had to say.
report_unexpected_exit() {
  [ "$1" != 0 ] && [ -z "$FAILED" ] || return 0
  report_failure "the test stopped on a failing command (exit $1), ${LAST_FAILED_COMMAND:-unknown}"
}

cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap 'report_unexpected_exit $?; cleanup' EXIT

# Starts Xvfb on a free display number and exports DISPLAY. It never resets: by default an X server
# starts over when its last client leaves (between two games of a test), and a client that connects
# while it does so is refused.
start_xvfb() {
  local fifo="$WORK/displayfd"
  Xvfb -displayfd 3 -screen 0 "$XVFB_SCREEN" -nolisten tcp -noreset 3>"$fifo" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  local i
  for i in $(seq 1 $((WAIT_SECONDS * 10))); do
    if [ -s "$fifo" ]; then
      export DISPLAY=":$(head -n1 "$fifo")"
      xdpyinfo >/dev/null 2>&1 && return 0
    fi
    sleep 0.1
  done
  fail "Xvfb did not start"
}

# Starts a window manager on the Xvfb display, for tests of what only a window manager does: a
# fullscreen window takes the whole screen because the window manager gives it that.
start_wm() {
  HOME="$WORK" openbox --sm-disable >"$WORK/wm.log" 2>&1 &
  WM_PID=$!
  local i
  for i in $(seq 1 $((WAIT_SECONDS * 10))); do
    # Openbox names its theme once it has loaded it, the last of its start-up: only from then on
    # does it map new windows at once.
    xprop -root _OB_THEME 2>/dev/null | grep -q '=' && return 0
    sleep 0.1
  done
  fail "the window manager did not start"
}

# Starts the game in $WORK/game (a working directory with data/ beside it) and waits for its window.
start_game() {
  mkdir -p "$WORK/game"
  ln -sfn "$SOURCE_DIR/data" "$WORK/game/data"
  start_game_with
}

# Starts the game in $WORK/game with whatever data/ is there (or none) and the environment given as
# arguments (NAME=VALUE ...), then waits for its window.
start_game_with() {
  local attempt
  for attempt in 1 2 3; do
    launch_game "$@" && return 0
    # A connection the X server refused on a busy machine is the harness's trouble, not the game's.
    grep -q 'no display to open a window on' "$WORK/game/Log.txt" 2>/dev/null && xdpyinfo >/dev/null 2>&1 ||
      fail "the game exited before its window appeared"
    echo "the game could not reach the X server (attempt $attempt); starting it again" >&2
  done
  fail "the game could not reach the X server"
}

launch_game() {
  mkdir -p "$WORK/game"
  rm -f "$WORK/game/Log.txt"
  # What the game keeps for the player (replays) goes to the test's own directory, never to $HOME.
  export XDG_STATE_HOME="$WORK/state"
  # The game as written (C locale) unless the arguments choose another.
  (cd "$WORK/game" && exec env -u LC_ALL -u LC_MESSAGES LANG=C "$@" "$GAME" "${GAME_ARGS[@]}") >"$WORK/game.out" 2>&1 &
  GAME_PID=$!
  local i
  WID=""
  for i in $(seq 1 $((WAIT_SECONDS * 10))); do
    WID=$(xdotool search --onlyvisible --name '^DxLib$' 2>/dev/null | head -n1 || true)
    [ -n "$WID" ] && break
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      wait "$GAME_PID" || true
      GAME_PID=""
      return 1
    fi
    sleep 0.1
  done
  [ -n "$WID" ] || fail "no window titled DxLib appeared"
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

# Waits for the game to exit and sets EXIT_CODE. (Not in a subshell: only this shell can reap it.)
wait_exit() {
  local i
  for i in $(seq 1 $((WAIT_SECONDS * 10))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      EXIT_CODE=0
      wait "$GAME_PID" || EXIT_CODE=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.1
  done
  fail "the game did not exit"
}

# Escape on the title until the game exits (the title takes keys only once its picture has been
# shown a while), then its exit status must be 0 (a table of cases names the case in CASE).
quit_from_title() {
  local i
  for i in $(seq 1 $((WAIT_SECONDS * 2))); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    xdotool windowfocus "$WID" 2>/dev/null || true
    press Escape 2>/dev/null || true
    sleep 0.35
  done
  wait_exit
  [ "$EXIT_CODE" = 0 ] || fail "${CASE:+$CASE: }exit status $EXIT_CODE after Escape"
}

# Waits for the game to exit with the code given ($1), else fails naming the case ($2).
expect_exit() {
  wait_exit
  [ "$EXIT_CODE" = "$1" ] || fail "$2: exit code $EXIT_CODE, expected $1"
  echo "ok: $2"
}

# Presses and releases keys (X key names) one after the other with real (XTEST) key events.
press() {
  local key
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.1
    xdotool keyup "$key"
    sleep 0.05
  done
}

# A picture of a window (its X id) or of the whole screen (root), as a PNG file: xwd reads it, as
# any X client does; ImageMagick's import can hang against the game.
picture_of() {
  local which=(-id "$1")
  [ "$1" != root ] || which=(-root)
  xwd -silent "${which[@]}" | convert xwd:- "$2"
}

shot() { picture_of "$WID" "$WORK/shot.png" 2>/dev/null; }

# Mean brightness (0-1) of a region of the last shot: W H X Y.
region_mean() {
  convert "$WORK/shot.png" -crop "$1x$2+$3+$4" +repage -colorspace Gray -format '%[fx:mean]' info:
}

# Fraction (0-1) of a region's pixels that are (nearly) the given colour: W H X Y COLOUR.
region_fraction() {
  convert "$WORK/shot.png" -crop "$1x$2+$3+$4" +repage -fuzz 6% -fill black +opaque "$5" -fill white -opaque "$5" \
    -colorspace Gray -format '%[fx:mean]' info:
}

# Waits until a shell condition (evaluated after each fresh screenshot) holds.
wait_for() {
  local what="$1"
  shift
  local i
  for i in $(seq 1 $((WAIT_SECONDS * 4))); do
    shot || true
    if [ -s "$WORK/shot.png" ] && "$@"; then return 0; fi
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game exited while waiting for $what"
    sleep 0.25
  done
  fail "timed out waiting for $what"
}

above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# Screens, recognised by a few telling regions of the 640x480 client area.
# The title picture fills the middle of the screen, where the select screen is black.
on_title() {
  above "$(region_mean 500 280 70 60)" 0.1 && above "$(region_mean 60 30 300 200)" 0.05 &&
    below "$(region_mean 60 40 0 0)" 0.02
}
cursor_on_start() { above "$(region_mean 32 32 200 350)" 0.05 && below "$(region_mean 32 32 200 400)" 0.01; }
cursor_on_end() { above "$(region_mean 32 32 200 400)" 0.05 && below "$(region_mean 32 32 200 350)" 0.01; }
on_select() { above "$(region_mean 400 50 120 50)" 0.05 && below "$(region_mean 60 30 300 200)" 0.01; }
chicken_chosen() { above "$(region_mean 6 150 8 100)" 0.1 && below "$(region_mean 6 150 468 100)" 0.01; }
cow_chosen() { above "$(region_mean 6 150 468 100)" 0.1 && below "$(region_mean 6 150 8 100)" 0.01; }
# The intro's first story line, white text at (150, 360), and its prompt at (450, 460).
story_shown() { above "$(region_fraction 320 16 150 362 white)" 0.05; }
prompt_shown() { above "$(region_fraction 180 16 450 460 white)" 0.05; }
run_started() { ! story_shown && ! prompt_shown; }

# From the title, with Z twice, into the stage intro of the animal the select screen opens on, until
# its prompt shows (the intro then waits for a key).
title_to_intro_prompt() {
  wait_for "the title screen" on_title
  press z
  wait_for "the select screen" on_select
  press z
  wait_for "the stage intro's story" story_shown
  wait_for "the prompt to start" prompt_shown
}

# From the title to a cow's stage with Z and Right held down from the intro's first frame on (Z
# ends the intro once it may, Right runs): the start of every scripted cow game. The caller lets go.
start_cow_holding_right() {
  wait_for "the title screen" on_title
  press z
  wait_for "the select screen" on_select
  press Right
  wait_for "the frame over the cow" cow_chosen
  xdotool keydown z keydown Right
}
