#!/usr/bin/env bash
# The game against two bare SDL2 programs on the same private Xvfb (1920x1080), run in turn so that a
# machine's changing load falls on both alike, with the ratios:
#  - presenting: the committed whole-game replay's --timedemo (frames a second) against present-floor
#    (a bare loop that uploads and presents a 640x480 texture): at scale 1 against present-floor at 1,
#    at scale 2 and fullscreen (fit to the height, and whole multiples) against present-floor at 2;
#  - start-up: exec to the game's first title frame against sdl-floor (exec, SDL video and audio, a
#    640x480 window, one frame presented).
# A ratio is the game's frames a second over the yardstick's (above 1: the game presents faster), and
# the game's start-up over the yardstick's (below 1: the game is up sooner); each is the median of the
# rounds' ratios. The yardsticks are C files built here with gcc; YARDSTICKS names their directory.
# Usage: bench/present_bench.sh GAME [ROUNDS [STARTS]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
source "$here/first_frame.sh"

if [ "${1:-}" = --inner ]; then
  # One configuration on the display with_xvfb.sh opened: ROUNDS pairs, game first, then yardstick.
  shift
  kind=$1 game=$2 floor=$3 rounds=$4
  shift 4
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  ln -s "$root/data" "$work/data"
  cd "$work"
  export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
  frames=5580 # the replay's, so that both present as many frames
  for _ in $(seq 1 "$rounds"); do
    if [ "$kind" = startup ]; then
      rm -f Log.txt
      start=$EPOCHREALTIME
      "$game" >/dev/null 2>&1 &
      pid=$!
      first_frame_after_start
      kill -TERM "$pid"
      wait "$pid" || true
      start_floor=$EPOCHREALTIME
      shown_floor=$("$floor" 2>/dev/null)
      awk -v a="$start" -v b="$shown" -v c="$start_floor" -v d="$shown_floor" \
        'BEGIN { printf "%.1f %.1f\n", (b - a) * 1000, (d - c) * 1000 }'
    else
      fps=$("$game" "$@" --replay "$here/replays/cow-whole-game.replay" --timedemo 2>/dev/null |
        sed -nE 's/.* ([0-9.]+) frames per second$/\1/p')
      fps_floor=$("$floor" "$frames" "$kind" 2>/dev/null | sed -nE 's/.* ([0-9.]+) frames per second$/\1/p')
      echo "$fps $fps_floor"
    fi
  done
  exit 0
fi

game=$(realpath "$1")
rounds=${2:-3}
starts=${3:-7}
# Beside the clone by default (a worktree one level further down).
yardsticks=${YARDSTICKS:-$root/../shared/bench}
[ -e "$yardsticks/present-floor.c" ] || yardsticks=${YARDSTICKS:-$root/../../shared/bench}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
for floor in present-floor sdl-floor; do
  gcc -O2 "$yardsticks/$floor.c" -o "$build/$floor" $(sdl2-config --cflags --libs)
done

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# One line per configuration: its runs, the medians and the median ratio.
report() {
  local name=$1 unit=$2 runs=$3
  local game_median floor_median ratio
  game_median=$(awk '{ print $1 }' <<<"$runs" | median)
  floor_median=$(awk '{ print $2 }' <<<"$runs" | median)
  ratio=$(awk '{ print $1 / $2 }' <<<"$runs" | median)
  printf '%-34s game %8.1f %s, yardstick %8.1f %s, ratio %.2f (runs: %s)\n' "$name" "$game_median" "$unit" \
    "$floor_median" "$unit" "$ratio" "$(awk '{ printf "%.2f ", $1 / $2 }' <<<"$runs")"
}

export XVFB_SCREEN=1920x1080x24
report "timedemo, scale 1 / floor 1" "fps" \
  "$(XVFB_WM="" "$here/with_xvfb.sh" bash "$0" --inner 1 "$game" "$build/present-floor" "$rounds" --scale 1)"
report "timedemo, scale 2 / floor 2" "fps" \
  "$(XVFB_WM="" "$here/with_xvfb.sh" bash "$0" --inner 2 "$game" "$build/present-floor" "$rounds" --scale 2)"
report "timedemo, fullscreen fit / floor 2" "fps" \
  "$(XVFB_WM=openbox "$here/with_xvfb.sh" bash "$0" --inner 2 "$game" "$build/present-floor" "$rounds" --fullscreen)"
report "timedemo, fullscreen whole / floor 2" "fps" \
  "$(XVFB_WM=openbox "$here/with_xvfb.sh" bash "$0" --inner 2 "$game" "$build/present-floor" "$rounds" \
    --fullscreen --scaling whole)"
report "start-up / sdl-floor" "ms " \
  "$(XVFB_WM="" "$here/with_xvfb.sh" bash "$0" --inner startup "$game" "$build/sdl-floor" "$starts")"
