#!/usr/bin/env bash
# Start-up time of the real game under a private Xvfb: from exec to the first presented
# title frame (the kit logs the wall-clock moment of its first frame), over several runs; and, once
# the title stands, how long it takes to exit after SIGTERM (as a logout or a window's close asks).
# Usage: bench/startup.sh GAME [RUNS [GAME-ARGUMENTS ...]]   (run from anywhere; data/ is taken from
# this checkout). The Xvfb screen and window manager are with_xvfb.sh's (XVFB_SCREEN, XVFB_WM).
set -euo pipefail
game=$(realpath "$1")
runs=${2:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${DISPLAY:-}" ] && [ -n "${BARNSTORM_OWN_XVFB:-}" ] || exec env BARNSTORM_OWN_XVFB=1 "$root/bench/with_xvfb.sh" "$0" "$@"
source "$root/bench/first_frame.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shift $(($# < 2 ? $# : 2))
ln -s "$root/data" "$work/data"
cd "$work"
export XDG_STATE_HOME="$work/state"
times=()
exits=()
for run in $(seq 1 "$runs"); do
  rm -f Log.txt
  start=$EPOCHREALTIME # taken in this shell: no process of its own to wait for
  "$game" "$@" >/dev/null 2>&1 &
  pid=$!
  first_frame_after_start
  sleep 0.5 # the title stands, waiting for a key
  stop=$EPOCHREALTIME
  kill -TERM "$pid"; wait "$pid" || true
  ms=$(awk -v a="$start" -v b="$shown" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  exit_ms=$(awk -v a="$stop" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  times+=("$ms")
  exits+=("$exit_ms")
  echo "run $run: first title frame after $ms ms; exited $exit_ms ms after SIGTERM"
done
median() {
  printf '%s\n' "$@" | sort -n |
    awk '{ a[NR] = $1 } END { printf "median %.1f ms over %d runs (min %.1f, max %.1f)", a[int((NR + 1) / 2)], NR, a[1], a[NR] }'
}
echo "start-up: $(median "${times[@]}")"
echo "exit after SIGTERM: $(median "${exits[@]}")"
