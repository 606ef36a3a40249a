#!/usr/bin/env bash
# The built game, started as a player would from its build, finds its own English catalogue and the
# English pictures for a German locale, and says so in Log.txt; under C it draws the title as written;
# --language overrides the locale both ways.
# Usage: test_language.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
source "$(dirname "$0")/lib.sh"
start_xvfb

# The title's subtitle band (below the BARNSTORM letters) and the letters themselves.
subtitle() { convert "$WORK/shot.png" -crop 500x26+70+168 +repage "$1"; }
letters() { convert "$WORK/shot.png" -crop 500x100+70+64 +repage "$1"; }
log_has() { grep -qF -- "$1" "$WORK/game/Log.txt" || fail "Log.txt does not say: $1"; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# A screenshot can catch the window mid-update: take them until two in a row agree.
steady_title() {
  local i
  wait_for "the title screen" on_title
  for i in $(seq 1 20); do
    cp "$WORK/shot.png" "$WORK/previous.png"
    sleep 0.2
    shot
    [ "$(differing "$WORK/shot.png" "$WORK/previous.png")" = 0 ] && return 0
  done
  fail "the title screen never held still"
}

mkdir -p "$WORK/game"
ln -sfn "$SOURCE_DIR/data" "$WORK/game/data"

start_game_with LANG=de_DE.UTF-8
steady_title
subtitle "$WORK/en-subtitle.png"
letters "$WORK/en-letters.png"
log_has "language: en, from the locale (LANG=de_DE.UTF-8)"
log_has "catalogue: $(dirname "$GAME")/locale/en/LC_MESSAGES/barnstorm.mo ("
grep -q "no English\|data/en/.*could not" "$WORK/game/Log.txt" && fail "English pictures or texts missing"
press Escape
wait_exit

start_game_with LANG=C
steady_title
subtitle "$WORK/ja-subtitle.png"
letters "$WORK/ja-letters.png"
log_has "language: ja, from the locale (LANG=C)"
grep -q "catalogue" "$WORK/game/Log.txt" && fail "a catalogue was read under C"
press Escape
wait_exit

for asked in "en C" "ja de_DE.UTF-8"; do
  read -r language locale <<<"$asked"
  GAME_ARGS=(--language "$language")
  start_game_with LANG="$locale"
  steady_title
  subtitle "$WORK/asked-subtitle.png"
  log_has "language: $language, as asked"
  press Escape
  wait_exit
  [ "$(differing "$WORK/asked-subtitle.png" "$WORK/$language-subtitle.png")" = 0 ] ||
    fail "--language $language under LANG=$locale does not show the $language subtitle"
done
GAME_ARGS=()

[ "$(differing "$WORK/en-letters.png" "$WORK/ja-letters.png")" = 0 ] || fail "the title's letters differ"
[ "$(differing "$WORK/en-subtitle.png" "$WORK/ja-subtitle.png")" -gt 500 ] ||
  fail "the English subtitle looks like the one as written"
echo "ok: English for de_DE with the build's catalogue and pictures, as written under C, --language both ways"
