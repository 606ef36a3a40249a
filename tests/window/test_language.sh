#!/usr/bin/env bash
# The built game, started as a player would from its build, finds its own English catalogue and the
# English pictures for a German locale, and says so in Log.txt; under C it draws the title as written.
# Usage: test_language.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
source "$(dirname "$0")/lib.sh"
start_xvfb

# The title's subtitle band (below the BARNSTORM letters) and the letters themselves.
subtitle() { convert "$WORK/shot.png" -crop 500x26+70+168 +repage "$1"; }
letters() { convert "$WORK/shot.png" -crop 500x100+70+64 +repage "$1"; }
log_has() { grep -qF -- "$1" "$WORK/game/Log.txt" || fail "Log.txt does not say: $1"; }

mkdir -p "$WORK/game"
ln -sfn "$SOURCE_DIR/data" "$WORK/game/data"

start_game_with LANG=de_DE.UTF-8
wait_for "the title screen" on_title
subtitle "$WORK/en-subtitle.png"
letters "$WORK/en-letters.png"
log_has "language: en, from the locale (LANG=de_DE.UTF-8)"
log_has "catalogue: $(dirname "$GAME")/locale/en/LC_MESSAGES/barnstorm.mo (7 texts)"
grep -q "no English\|data/en/.*could not" "$WORK/game/Log.txt" && fail "English pictures or texts missing"
press Escape
wait_exit

start_game_with LANG=C
wait_for "the title screen" on_title
subtitle "$WORK/ja-subtitle.png"
letters "$WORK/ja-letters.png"
log_has "language: ja, from the locale (LANG=C)"
grep -q "catalogue" "$WORK/game/Log.txt" && fail "a catalogue was read under C"
press Escape
wait_exit

differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
[ "$(differing "$WORK/en-letters.png" "$WORK/ja-letters.png")" = 0 ] || fail "the title's letters differ"
[ "$(differing "$WORK/en-subtitle.png" "$WORK/ja-subtitle.png")" -gt 500 ] ||
  fail "the English subtitle looks like the one as written"
echo "ok: English for de_DE with the build's catalogue and pictures, as written under C"
