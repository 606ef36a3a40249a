#!/usr/bin/env bash
# The pause menu in a real window, with real key events: P opens it over the title, the options
# change a setting at once, Escape goes back and resumes, and Quit ends the game as closing the
# window does; "ask before quitting" asks at Escape and plays on at any other key, and a key bound to
# jump confirms in the game's own menus.
# Usage: test_menu.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
source "$(dirname "$0")/lib.sh"
start_xvfb

settings="$XDG_CONFIG_HOME/barnstorm/settings.conf"
# The menu's panel: its dark blue background right of its title.
menu_open() { above "$(region_fraction 80 16 450 172 '#101628')" 0.9; }
menu_closed() { ! menu_open; }


start_game
wait_for "the title screen" on_title
press p
wait_logged "paused"
wait_for "the pause menu" menu_open
# Options, then the music one step down: saved at once.
press Down Return Left
for i in $(seq 1 50); do
  grep -qx 'music_volume=9' "$settings" 2>/dev/null && break
  sleep 0.1
done
grep -qx 'music_volume=9' "$settings" || fail "the music volume was not saved at once"
echo "ok: an option is saved at once"
press Escape Escape
wait_logged "playing on"
wait_for "the title again" on_title
menu_open && fail "the menu outlived Escape"
# Up wraps from Resume to Quit.
press p
wait_for "the pause menu" menu_open
press Up Return
expect_exit 0 "Quit from the pause menu"
logged "quit from the pause menu" || fail "Log.txt says nothing of the quit"

# Ask before quitting: any other key plays on, Z quits.
printf 'ask_quit=1\nkeys.jump=X\n' >"$settings"
start_game
wait_for "the title screen" on_title
press Escape
wait_logged "asking before quitting"
press Down
wait_logged "playing on"
wait_for "the title again" on_title
cursor_on_start || fail "the key that answered the question reached the title"
echo "ok: a key other than Z plays on"
# A key bound to jump confirms the title, as Z did.
press x
wait_for "the select screen" on_select
echo "ok: X bound to jump confirms"
press Escape
wait_logged "asking before quitting"
press z
expect_exit 0 "Z quits when asked"
logged "quit, as asked" || fail "Log.txt says nothing of the quit"
echo "menu window test passed"
