#!/usr/bin/env bash
# The packed Windows game under Wine, with the font the zip brings (fonts\ipag.ttf beside the game,
# the face it takes where Windows has no MS Gothic) replaced by what is no font: a folder, a file far
# larger than any face, a FIFO. Each time the game opens its window and starts at once, Log.txt
# says why it has no font, and Escape quits from the title with status 0. (Wine shows a Windows
# program no FIFO at all: there the font is simply not there.)
# Usage: test_font.sh WINE_RUN ZIP SOURCE_DIR
WINE_RUN=$1 ZIP=$2 SOURCE_DIR=$3
source "$SOURCE_DIR/tests/window/lib.sh"
source "$(dirname "$0")/lib.sh"

unpack_zip
start_xvfb

font="$FOLDER/fonts/ipag.ttf"
# name | how the font is replaced | what Log.txt says of it
CASES=(
  "folder|mkdir|ipag.ttf\" passed over: it is a directory"
  "too-large|truncate -s 1G|ipag.ttf\" passed over: it is larger than"
  "fifo|mkfifo|no fixed-pitch font with Japanese glyphs was found"
)
for row in "${CASES[@]}"; do
  IFS='|' read -r CASE replace says <<<"$row"
  rm -rf "$font"
  $replace "$font"
  launch_windows_game
  wait_logged "started"
  grep -qF "$says" "$FOLDER/Log.txt" || fail "$CASE: Log.txt does not say '$says': $(cat "$FOLDER/Log.txt")"
  wait_for "the title screen" on_title
  quit_from_title
  echo "ok: $CASE"
done
echo "windows font test passed"
