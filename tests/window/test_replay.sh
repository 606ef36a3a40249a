#!/usr/bin/env bash
# A lost game and replays in a real window, from one recorded game: the game seeds its storm from the
# clock, pinned with faketime to a moment whose storm kills a cow that runs right and jumps from the
# first frame (it reaches the goal and falls in the chase with the sheepdog, about 50 s into play).
# After the death the title comes back and the select screen opens on the animal chosen last. That
# game replays to the very trace stage-sim gives for its seed and commands and, played back by the game
# (timed), ends as it did; the second game (the generator goes on from the first) plays back in the
# window to its end; Escape stops a playback; a bad file is refused before any window opens.
# Usage: test_replay.sh GAME SOURCE_DIR XCLOSE STAGE_SIM
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3 STAGE_SIM=$4
source "$(dirname "$0")/lib.sh"
command -v faketime >/dev/null || fail "faketime is not installed"
start_xvfb

# Seed 1800000008 (2027-01-15 08:00:08 UTC): with Right and Z held, the fade begins at frame 2665.
SEED=1800000008
REPLAYS="$XDG_STATE_HOME/barnstorm/replays"
export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
GAME_UNDER_TEST=$GAME
# The wall clock stands still at that second (however slow the start-up); the monotonic clock that
# paces frames runs on.
printf '#!/bin/sh\nexec faketime -f "2027-01-15 08:00:08" "%s" "$@"\n' "$GAME_UNDER_TEST" >"$WORK/pinned-clock"
chmod +x "$WORK/pinned-clock"

# Starts the game to play a file back, and waits for its window.
play_back() {
  GAME_ARGS=("$@")
  start_game
  GAME_ARGS=()
}

GAME="$WORK/pinned-clock"
start_game
GAME=$GAME_UNDER_TEST
start_cow_holding_right
WAIT_SECONDS=150 wait_for "the title after the cow's death" on_title
xdotool keyup Right keyup z
grep -q "seed $SEED (from the clock)" "$WORK/game/Log.txt" || fail "the clock did not seed the storm with $SEED"
grep -q 'first frame presented' "$WORK/game/Log.txt" || fail "no frame logged"
# The second game: the select screen opens on the cow chosen last; a few seconds of running right,
# then Escape ends the stage and the game.
press z
wait_for "the select screen" on_select
cow_chosen || fail "the select screen does not open on the cow chosen last"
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

# The file holds the frames' commands and nothing else on their lines; stage-sim reads them.
cd "$WORK/game"
commands() { grep -E '^((0x)?[0-9a-fA-F]+|escape)$' "$1"; }
commands "$died" >"$WORK/died-commands.txt"
"$STAGE_SIM" --replay "$died" >"$WORK/replayed.txt" || fail "stage-sim --replay failed"
"$STAGE_SIM" --seed $SEED --character cow <"$WORK/died-commands.txt" >"$WORK/simulated.txt" ||
  fail "stage-sim on the command lines failed"
cmp -s "$WORK/replayed.txt" "$WORK/simulated.txt" ||
  fail "stage-sim --replay and stage-sim on the seed and commands differ: $(diff "$WORK/replayed.txt" "$WORK/simulated.txt" | head -5)"
frames=$(grep -c '^F ' "$WORK/replayed.txt")
tail -n1 "$WORK/replayed.txt" | grep -qx 'end 0' || fail "the recorded game did not end at the title"
grep -q "^end died $(wc -l <"$WORK/died-commands.txt")\$" "$died" || fail "the end line does not count the commands"
# One command a frame: the presented ones, the two that ended the intros, the goal's and the fade's.
[ "$(wc -l <"$WORK/died-commands.txt")" = $((frames + 4)) ] ||
  fail "$(wc -l <"$WORK/died-commands.txt") commands for $frames presented frames"
# The second game started from the first one's generator: its seed alone plays another storm.
"$STAGE_SIM" --replay "$quit" >"$WORK/second.txt" || fail "stage-sim --replay of the second game failed"
commands "$quit" | "$STAGE_SIM" --seed $SEED --character cow >"$WORK/second-seed.txt"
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
printf 'barnstorm-replay 2\ngame 1.0.0\n0x4\n' >"$WORK/cut.replay"
code=0
env -u DISPLAY "$GAME" --replay "$WORK/cut.replay" 2>"$WORK/err.txt" || code=$?
[ "$code" = 2 ] || fail "a cut replay exited with $code"
grep -q "cut.replay" "$WORK/err.txt" && [ "$(wc -l <"$WORK/err.txt")" = 1 ] || fail "stderr: $(cat "$WORK/err.txt")"
echo "replay test passed"
