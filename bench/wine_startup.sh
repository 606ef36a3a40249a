#!/usr/bin/env bash
# Start-up of the packed Windows game under Wine on a private Xvfb: from the start of barnstorm.exe
# (wine-run, in the build's own Wine prefix) to its window on the screen, and to the title's first
# frame (Log.txt's time stamps), for each of RUNS starts, then the medians. The game is unpacked from
# the zip as a player would; it is closed after each start. Wine's own prefix start is not counted:
# one start before the measured ones warms it.
# Usage: bench/wine_startup.sh WINE_RUN ZIP [RUNS]
WINE_RUN=$(realpath "$1") ZIP=$(realpath "$2") RUNS=${3:-5} GAME=unused
here=$(cd "$(dirname "$0")" && pwd)
SOURCE_DIR="$here/.."
source "$SOURCE_DIR/tests/window/lib.sh"
source "$SOURCE_DIR/tests/windows/lib.sh"

unpack_zip
start_xvfb
# Milliseconds of the day from a Log.txt time stamp (HH:MM:SS.mmm).
stamp_ms() { awk -F'[:. ]' '{ print (($1 * 60 + $2) * 60 + $3) * 1000 + $4 }' <<<"$1"; }
windows=() frames=()
for run in $(seq 0 "$RUNS"); do
  launch_windows_game
  wait_logged "first frame presented"
  first=$(stamp_ms "$(grep -m1 'starting on' "$FOLDER/Log.txt")")
  frame=$(stamp_ms "$(grep -m1 'first frame presented' "$FOLDER/Log.txt")")
  kill "$GAME_PID"
  wait "$GAME_PID" 2>/dev/null || true
  GAME_PID=""
  [ "$run" = 0 ] && continue # the warm-up
  echo "run $run: window after $LAUNCH_MS ms; Log.txt's start to the first frame $((frame - first)) ms"
  windows+=("$LAUNCH_MS")
  frames+=("$((frame - first))")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "median of $RUNS: window after $(median "${windows[@]}") ms; the kit's start to the first frame $(median "${frames[@]}") ms"
