#!/usr/bin/env bash
# The whole game in a real window, played with real key events: the menus, the stage intro and run,
# and every way out.
# Usage: test_play.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
source "$(dirname "$0")/lib.sh"
start_xvfb

# The end entry.
start_game
wait_for "the title screen" on_title
cursor_on_start || fail "the cursor does not start on the start entry"
press Down
wait_for "the cursor on the end entry" cursor_on_end
press z
expect_exit 0 "Down then Z on the title"

# Escape on the title and on the select screen.
start_game
wait_for "the title screen" on_title
press Escape
expect_exit 0 "Escape on the title"

start_game
wait_for "the title screen" on_title
press z
wait_for "the select screen" on_select
press Escape
expect_exit 0 "Escape on the select screen"

# Choosing an animal, the intro, the run, and Escape during the run.
start_game
wait_for "the title screen" on_title
press z
wait_for "the select screen" on_select
chicken_chosen || fail "the select screen does not open on the chicken"
press Right
wait_for "the frame over the cow" cow_chosen
press Left
wait_for "the frame over the chicken" chicken_chosen
press Right
wait_for "the frame over the cow" cow_chosen
press z
wait_for "the stage intro's story" story_shown
# The prompt appears after three seconds, and only then does a key start the run.
wait_for "the prompt to start" prompt_shown
press x
wait_for "the run to start" run_started
press Escape
expect_exit 0 "Escape during the run"

# Closing the window on the title: the chain of screens runs to the end without drawing.
start_game
wait_for "the title screen" on_title
"$XCLOSE" "$WID"
expect_exit 0 "closing the window on the title"

echo "play test passed"
