#!/usr/bin/env bash
# Records the benchmark's long replay in a real window under Xvfb, as a player would: the cow runs
# right from the first frame of the stage through the goal, the boss run and its minute with the
# sheepdog to the ending, in the storm of seed 2, which that run survives (see WinningPlan in
# tests/reliability/game_driver.cpp).
# Usage: bench/record_replay.sh GAME OUTPUT.replay   (run from the source tree)
set -euo pipefail
GAME=$(realpath "$1") OUTPUT=$(realpath -m "$2") SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd) XCLOSE=true
source "$SOURCE_DIR/tests/window/lib.sh"
start_xvfb
GAME_ARGS=(--seed 2)
start_game
start_cow_holding_right
sleep 0.3
xdotool keyup z
# The ending picture (500x300 at 70,60; grey mean 0.5807) over the last frame of the chase.
ending_shown() { above "$(region_mean 500 300 70 60)" 0.575 && below "$(region_mean 500 300 70 60)" 0.586; }
WAIT_SECONDS=200 wait_for "the ending" ending_shown
xdotool keyup Right
press x
wait_for "the title after the ending" on_title
press Escape
wait_exit
cp "$XDG_STATE_HOME"/barnstorm/replays/*-cow-ending.replay "$OUTPUT" || fail "no ending: $(ls "$XDG_STATE_HOME"/barnstorm/replays)"
echo "recorded $OUTPUT: $(grep '^end ' "$OUTPUT")"
