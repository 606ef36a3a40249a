#!/usr/bin/env bash
# Times the game on the committed whole-game replay (the cow's run through the storm, the boss run
# and the ending): every frame simulated, drawn and presented in a real window under a private Xvfb,
# unpaced. Prints each run's lines and the medians: the frame cost against the 16.7 ms budget, and
# the slowest frame. Arguments after RUNS go to the game (--scale 3, --fullscreen); the Xvfb screen
# and window manager are with_xvfb.sh's (XVFB_SCREEN, XVFB_WM).
# Usage: bench/timedemo.sh GAME [RUNS [GAME-ARGUMENTS ...]]
set -euo pipefail
game=$(realpath "$1")
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
here=$(cd "$(dirname "$0")" && pwd)
replay="$here/replays/cow-whole-game.replay"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$here/../data" "$work/data"
cd "$work" # the kit writes Log.txt where it runs
for _ in $(seq 1 "$runs"); do
  XDG_STATE_HOME="$work/state" "$here/with_xvfb.sh" "$game" "$@" --replay "$replay" --timedemo 2>>"$work/stderr.txt" |
    tee -a "$work/runs.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
done
sed -nE 's/.* ([0-9.]+) frames per second$/\1/p' "$work/runs.txt" | sort -n |
  awk '{ fps[NR] = $1 } END {
    m = (NR % 2) ? fps[(NR + 1) / 2] : (fps[NR / 2] + fps[NR / 2 + 1]) / 2
    printf "median of %d runs: %.1f frames per second, %.3f ms a frame (%.1f %% of the 16.7 ms budget)\n",
      NR, m, 1000 / m, 6000 / m
  }'
sed -nE 's/.*slowest frame ([0-9.]+) ms.*/\1/p' "$work/runs.txt" | sort -n |
  awk '{ ms[NR] = $1 } END {
    m = (NR % 2) ? ms[(NR + 1) / 2] : (ms[NR / 2] + ms[NR / 2 + 1]) / 2
    printf "slowest frame, median of %d runs: %.3f ms (%.1f %% of the budget; runs %.3f to %.3f ms)\n",
      NR, m, m * 6, ms[1], ms[NR]
  }'
