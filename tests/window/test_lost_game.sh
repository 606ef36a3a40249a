#!/usr/bin/env bash
# A lost game in a real window: the title comes back, and the select screen opens on the animal
# chosen last. The game seeds its storm from the clock, so the clock is pinned with faketime to a
# moment whose storm kills a cow that runs right and jumps from the first frame: it reaches the goal
# and falls in the chase with the sheepdog, about 50 s into play.
# Usage: test_lost_game.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
source "$(dirname "$0")/lib.sh"
command -v faketime >/dev/null || fail "faketime is not installed"
start_xvfb

# Seed 1800000008 (2027-01-15 08:00:08 UTC): with Right and Z held, the fade begins at frame 2665.
export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
GAME_UNDER_TEST=$GAME
GAME="$WORK/pinned-clock"
# The wall clock stands still at that second (however slow the start-up); the monotonic clock that
# paces frames runs on.
printf '#!/bin/sh\nexec faketime -f "2027-01-15 08:00:08" "%s"\n' "$GAME_UNDER_TEST" >"$GAME"
chmod +x "$GAME"

start_game
start_cow_holding_right
WAIT_SECONDS=150 wait_for "the title after the cow's death" on_title
xdotool keyup Right keyup z
grep -q 'first frame presented' "$WORK/game/Log.txt" || fail "no frame logged"
press z
wait_for "the select screen" on_select
cow_chosen || fail "the select screen does not open on the cow chosen last"
press Escape
wait_exit
[ "$EXIT_CODE" = 0 ] || fail "Escape on the select screen exited with $EXIT_CODE"
echo "lost game test passed"
