#!/usr/bin/env bash
# Replays in a real window: two games are recorded, the first replays to the very trace stage-sim
# gives for its seed and keys and, played back by the game (timed), ends as it did; the second (the
# generator goes on from the first) plays back in the window to its end; Escape stops a playback;
# a bad file is refused before any window opens.
# The game is started with --seed 1800000008, whose storm kills a cow that runs right and jumps from
# the first frame, some 45 s into play.
# Usage: test_replay.sh GAME SOURCE_DIR XCLOSE STAGE_SIM
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3 STAGE_SIM=$4
source "$(dirname "$0")/lib.sh"
start_xvfb

SEED=1800000008
REPLAYS="$XDG_STATE_HOME/barnstorm/replays"

# Starts the game to play a file back, and waits for its window.
play_back() {
  GAME_ARGS=("$@")
  start_game
  GAME_ARGS=()
}

GAME_ARGS=(--seed $SEED)
start_game
GAME_ARGS=()
start_cow_holding_right
WAIT_SECONDS=150 wait_for "the title after the cow's death" on_title
xdotool keyup Right keyup z
# The second game: a few seconds of running right, then Escape ends the stage and the game.
press z
wait_for "the select screen" on_select
press z
wait_for "the second intro" story_shown
xdotool keydown Right
wait_for "the second run" run_started
sleep 2
xdotool keyup Right
press Escape
wait_exit
[ "$EXIT_CODE" = 0 ] || fail "the game exited with $EXIT_CODE"

died=$(ls "$REPLAYS"/*-cow-died.replay 2>/dev/null | head -n1)
quit=$(ls "$REPLAYS"/*-cow-quit.replay 2>/dev/null | head -n1)
[ -n "$died" ] && [ -n "$quit" ] || fail "replays recorded: $(ls "$REPLAYS")"
[ "$(ls "$REPLAYS" | wc -l)" = 2 ] || fail "more than the two replays: $(ls "$REPLAYS")"
cp "$died" "$WORK/died.replay" && cp "$quit" "$WORK/quit.replay"
died="$WORK/died.replay" quit="$WORK/quit.replay"

# The file holds the frames' input and nothing else on their lines; stage-sim reads them.
cd "$WORK/game"
grep -E '^(0x)?[0-9a-fA-F]+$' "$died" >"$WORK/died-inputs.txt"
"$STAGE_SIM" --replay "$died" >"$WORK/replayed.txt" || fail "stage-sim --replay failed"
"$STAGE_SIM" --seed $SEED --character cow <"$WORK/died-inputs.txt" >"$WORK/simulated.txt" ||
  fail "stage-sim on the frame lines failed"
cmp -s "$WORK/replayed.txt" "$WORK/simulated.txt" ||
  fail "stage-sim --replay and stage-sim on the seed and keys differ: $(diff "$WORK/replayed.txt" "$WORK/simulated.txt" | head -5)"
frames=$(wc -l <"$WORK/died-inputs.txt")
tail -n1 "$WORK/replayed.txt" | grep -qx 'end 0' || fail "the recorded game did not end at the title"
grep -q "^end died $frames\$" "$died" || fail "the end line does not count $frames frames"
# The second game started from the first one's generator: its seed alone plays another storm.
"$STAGE_SIM" --replay "$quit" >"$WORK/second.txt" || fail "stage-sim --replay of the second game failed"
grep -E '^(0x)?[0-9a-fA-F]+$' "$quit" |
  "$STAGE_SIM" --seed $SEED --character cow --frames "$(grep -cE '^(0x)?[0-9a-fA-F]+$' "$quit")" >"$WORK/second-seed.txt"
! cmp -s "$WORK/second.txt" "$WORK/second-seed.txt" || fail "the second game replays like a first one"

# The game plays the first back unpaced to the same end, and the second in real time to its end.
rm -f "$REPLAYS"/*
code=0
timeout 120 "$GAME" --replay "$died" --timedemo >"$WORK/timedemo.txt" 2>&1 || code=$?
[ "$code" = 0 ] || fail "the timed playback exited with $code: $(cat "$WORK/timedemo.txt")"
grep -q "^timedemo: $frames frames in [0-9.]* seconds, [0-9.]* frames per second\$" "$WORK/timedemo.txt" ||
  fail "timedemo printed: $(cat "$WORK/timedemo.txt")"
play_back --replay "$quit"
wait_for "the second game's run" run_started
wait_exit
[ "$EXIT_CODE" = 0 ] || fail "the playback of the second game exited with $EXIT_CODE: $(cat "$WORK/game.out")"
[ -z "$(ls "$REPLAYS")" ] || fail "a playback was recorded: $(ls "$REPLAYS")"

# Escape stops a playback (the game's other keys are not its input).
play_back --replay "$died"
wait_for "the intro" story_shown
press Left z Escape
wait_exit
[ "$EXIT_CODE" = 0 ] || fail "Escape during a playback exited with $EXIT_CODE"

# A bad file: one line on stderr, exit 2, and no window (there is no display to open one on).
printf 'barnstorm-replay 1\ngame 1.0.0\n0x4\n' >"$WORK/cut.replay"
code=0
env -u DISPLAY "$GAME" --replay "$WORK/cut.replay" 2>"$WORK/err.txt" || code=$?
[ "$code" = 2 ] || fail "a cut replay exited with $code"
grep -q "cut.replay" "$WORK/err.txt" && [ "$(wc -l <"$WORK/err.txt")" = 1 ] || fail "stderr: $(cat "$WORK/err.txt")"
echo "replay test passed"
