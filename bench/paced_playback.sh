#!/usr/bin/env bash
# The committed whole-game replay played back at 60 frames a second in real windows, RUNS of them at
# once, each on its own private Xvfb (a paced game sleeps most of each frame, so they hardly meet on
# the machine's cores): for each, the longest time from one frame to the next (the game logs it at
# the end of a playback), against the 16.7 ms of one frame; then the longest of all. About 93 s.
# Usage: bench/paced_playback.sh GAME [RUNS [GAME-ARGUMENTS ...]]
set -euo pipefail
game=$(realpath "$1")
runs=${2:-10}
shift $(($# < 2 ? $# : 2))
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
  mkdir -p "$work/$run"
  ln -s "$here/../data" "$work/$run/data"
  (cd "$work/$run" && XDG_STATE_HOME="$work/$run/state" "$here/with_xvfb.sh" "$game" "$@" \
    --replay "$here/replays/cow-whole-game.replay" >/dev/null 2>&1) &
done
wait
for run in $(seq 1 "$runs"); do
  line=$(grep -h 'played back .* frames at 60 a second' "$work/$run/Log.txt" || echo "no playback logged")
  echo "run $run: ${line#* played back }"
done
grep -h 'played back .* frames at 60 a second' "$work"/*/Log.txt |
  sed -nE 's/.* next ([0-9.]+) ms \(frame ([0-9]+)\)/\1 \2/p' | sort -n | tail -1 |
  awk '{ printf "longest of all: %.3f ms (frame %d), %.0f %% of a frame\n", $1, $2, $1 * 6 }'
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
