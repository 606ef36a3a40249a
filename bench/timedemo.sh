#!/usr/bin/env bash
# Times the game on the committed whole-game replay (the cow's run through the storm, the boss run
# and the ending): every frame simulated, drawn and presented in a real window under a private Xvfb,
# unpaced. Prints each run's line and the median, and the frame cost against the 16.7 ms budget.
# Usage: bench/timedemo.sh GAME [RUNS]
set -euo pipefail
game=$(realpath "$1")
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
replay="$here/replays/cow-whole-game.replay"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$here/../data" "$work/data"
cd "$work" # the kit writes Log.txt where it runs
for _ in $(seq 1 "$runs"); do
  XDG_STATE_HOME="$work/state" "$here/with_xvfb.sh" "$game" --replay "$replay" --timedemo 2>>"$work/stderr.txt" |
    tee -a "$work/runs.txt" || { cat "$work/stderr.txt" >&2; exit 1; }
done
sed -E 's/.* ([0-9.]+) frames per second$/\1/' "$work/runs.txt" | sort -n |
  awk '{ fps[NR] = $1 } END {
    m = (NR % 2) ? fps[(NR + 1) / 2] : (fps[NR / 2] + fps[NR / 2 + 1]) / 2
    printf "median of %d runs: %.1f frames per second, %.3f ms a frame (%.1f %% of the 16.7 ms budget)\n",
      NR, m, 1000 / m, 6000 / m
  }'
