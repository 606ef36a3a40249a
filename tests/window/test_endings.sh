#!/usr/bin/env bash
# Every way the system ends a game keeps it: each signal that would end a process (the terminal
# closed, SIGQUIT, SIGUSR1, ...) sent while a stage is being recorded ends the game as closing its
# window does, exit status 0, the recording finished as a quit and kept by the next start; the X
# server going away mid-run does the same, and Log.txt names what ended it.
# Usage: test_endings.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
source "$(dirname "$0")/lib.sh"
start_xvfb
MAIN_DISPLAY=$DISPLAY
REPLAYS="$XDG_STATE_HOME/barnstorm/replays"
SECOND_XVFB=""
trap 'report_unexpected_exit $?; [ -z "$SECOND_XVFB" ] || kill "$SECOND_XVFB" 2>/dev/null || true; cleanup' EXIT

# From the title into the stage's intro, where the stage is being recorded.
into_the_stage() {
  wait_for "the title screen" on_title
  press z
  wait_for "the select screen" on_select
  press z
  wait_for "the stage intro's story" story_shown
  [ -n "$(ls "$REPLAYS"/*.part 2>/dev/null)" ] || fail "$CASE: no recording under way in the intro"
}
# The game ended on its own, with status 0, the stage's recording finished as a quit and nothing left
# unfinished; Log.txt says what ended it.
ended_as_closed() {
  local said=$1 replay
  wait_exit
  [ "$EXIT_CODE" = 0 ] || fail "$CASE: exit status $EXIT_CODE"
  logged "$said" || fail "$CASE: Log.txt does not say '$said'"
  logged "shut down" || fail "$CASE: the kit was not shut down"
  [ -z "$(ls "$REPLAYS"/*.part 2>/dev/null)" ] || fail "$CASE: a recording was left unfinished: $(ls "$REPLAYS")"
  replay=$(ls "$REPLAYS"/*-quit.replay 2>/dev/null | tail -n1)
  [ -n "$replay" ] || fail "$CASE: no replay ending in a quit: $(ls "$REPLAYS")"
  tail -n1 "$replay" | grep -qE '^end quit [0-9]+$' || fail "$CASE: the replay ends with: $(tail -n1 "$replay")"
  KEPT=$(basename "$replay")
}
# The next start keeps what the last one recorded.
kept_by_the_next_start() {
  wait_logged started
  if logged "left unfinished"; then fail "after $CASE the next start removed a replay: $(grep unfinished "$GAME_DIR/Log.txt")"; fi
  [ -f "$REPLAYS/$KEPT" ] || fail "after $CASE the next start lost $KEPT"
}

KEPT=""
for signal in TERM INT HUP QUIT USR1 USR2 ALRM; do
  CASE=SIG$signal
  start_game
  [ -z "$KEPT" ] || kept_by_the_next_start
  into_the_stage
  kill -s "$signal" "$GAME_PID"
  ended_as_closed "SIG$signal asked the game to end"
  echo "ok: $CASE"
done

# The X server goes away in the middle of the stage: the game's own, started for this case.
CASE="the display lost"
Xvfb -displayfd 3 -screen 0 "$XVFB_SCREEN" -nolisten tcp -noreset 3>"$WORK/second-displayfd" 2>"$WORK/second-xvfb.log" &
SECOND_XVFB=$!
for i in $(seq 1 $((WAIT_SECONDS * 10))); do
  [ -s "$WORK/second-displayfd" ] && DISPLAY=":$(head -n1 "$WORK/second-displayfd")" xdpyinfo >/dev/null 2>&1 && break
  [ "$i" -lt $((WAIT_SECONDS * 10)) ] || fail "the second Xvfb did not start"
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$WORK/second-displayfd")"
start_game
kept_by_the_next_start
into_the_stage
kill "$SECOND_XVFB"
wait "$SECOND_XVFB" 2>/dev/null || true
SECOND_XVFB=""
WID=""
ended_as_closed "the display went away (the X server of DISPLAY \"$DISPLAY\" closed the connection)"
if grep -q "XIO" "$WORK/game.out"; then fail "$CASE: the X library's fatal error reached the terminal: $(cat "$WORK/game.out")"; fi
echo "ok: $CASE"

export DISPLAY=$MAIN_DISPLAY
CASE="the start after"
start_game
kept_by_the_next_start
kill -TERM "$GAME_PID"
wait_exit
echo "endings window test passed"
