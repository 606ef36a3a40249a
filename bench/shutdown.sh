#!/usr/bin/env bash
# How long the game takes to exit after SIGTERM (as a desktop's logout or a window's close sends it)
# while it shows the title, under a private Xvfb, over several runs.
# Usage: bench/shutdown.sh GAME [RUNS]     (run from anywhere; data/ is taken from this checkout)
set -euo pipefail
game=$(realpath "$1")
runs=${2:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${DISPLAY:-}" ] && [ -n "${BARNSTORM_OWN_XVFB:-}" ] || exec env BARNSTORM_OWN_XVFB=1 "$root/bench/with_xvfb.sh" "$0" "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/data" "$work/data"
cd "$work"
export XDG_STATE_HOME="$work/state"
times=()
for run in $(seq 1 "$runs"); do
  rm -f Log.txt
  "$game" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 1000); do grep -q 'first frame presented' Log.txt 2>/dev/null && break; sleep 0.01; done
  sleep 0.5 # the title stands, waiting for a key
  start=$EPOCHREALTIME
  kill -TERM "$pid"
  wait "$pid" || true
  ms=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  times+=("$ms")
  echo "run $run: exited $ms ms after SIGTERM"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "median %.1f ms over %d runs (min %.1f, max %.1f)\n", a[int((NR + 1) / 2)], NR, a[1], a[NR] }'
