#!/usr/bin/env bash
# CPU at sixty frames a second: the game against surface-floor (a bare SDL2 loop that converts and
# sends the same share of rows into a window of the same size, paced by an absolute 60 Hz timer), in
# a real window on one private Xvfb (1920x1080), the game and the yardstick run in turn round by
# round so that a changing load falls on both alike:
#  - the stage: the committed whole-game replay played paced (every frame at 60 a second, about 93 s)
#    at scale 1 and 2, against surface-floor presenting as many frames with the share of rows the
#    game changed (the timedemo counts and prints it);
#  - the title, a still picture waiting for a key, for TITLE-SECONDS, against surface-floor with no
#    row changed.
# CPU is the sum over the process's threads of /proc/PID/task/TID/schedstat's time on a CPU (a
# thread that ends keeps what it was last seen with; threads are looked at twice a second), from a
# second after the first frame to the end (the replay's own end; the title and the yardstick's are
# ended by the script), as a share of one core. Wake-ups are schedstat's count of times a thread was
# put on a CPU, a second. Each ratio is the median of the rounds' ratios, game over yardstick.
# Usage: bench/cpu_at_60.sh GAME [ROUNDS [TITLE-SECONDS]]   (YARDSTICKS=DIR: where surface-floor.c is)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
source "$here/first_frame.sh"
exec {nap}<> <(:)

# Looks at every thread of pid twice a second until it ends or until seconds have passed (0: until it
# ends), starting a second from now; prints "CPU-PERCENT WAKEUPS-A-SECOND".
measure() {
  local pid=$1 seconds=$2
  local -A first=() last=() firstRuns=() lastRuns=()
  local task tid run wait runs start now stat
  read -r -t 1 -u "$nap" || true
  start=$EPOCHREALTIME
  # Until it ends: gone, or a zombie waiting for this script's wait.
  while read -r stat 2>/dev/null <"/proc/$pid/stat" && [[ ${stat##*) } != Z* ]]; do
    for task in /proc/"$pid"/task/*; do
      tid=${task##*/}
      read -r run wait runs 2>/dev/null <"$task/schedstat" || continue
      [ -n "${first[$tid]:-}" ] || { first[$tid]=$run firstRuns[$tid]=$runs; }
      last[$tid]=$run lastRuns[$tid]=$runs
    done
    now=$EPOCHREALTIME
    if [ "$seconds" != 0 ] && awk -v a="$start" -v b="$now" -v s="$seconds" 'BEGIN { exit !(b - a >= s) }'; then
      break
    fi
    read -r -t 0.5 -u "$nap" || true
  done
  local ns=0 count=0
  for tid in "${!last[@]}"; do
    ns=$((ns + last[$tid] - first[$tid]))
    count=$((count + lastRuns[$tid] - firstRuns[$tid]))
  done
  awk -v ns="$ns" -v n="$count" -v a="$start" -v b="$now" \
    'BEGIN { s = b - a; printf "%.3f %.1f\n", ns / 1e7 / s, n / s }'
}

if [ "${1:-}" = --inner ]; then
  # One configuration on the display with_xvfb.sh opened: ROUNDS pairs, game then yardstick.
  shift
  kind=$1 game=$2 floor=$3 rounds=$4 width=$5 height=$6 share=$7 seconds=$8
  shift 8
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  ln -s "$root/data" "$work/data"
  cd "$work"
  export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
  frames=5580 # the replay's
  for _ in $(seq 1 "$rounds"); do
    rm -f Log.txt
    if [ "$kind" = stage ]; then
      "$game" "$@" --replay "$here/replays/cow-whole-game.replay" >/dev/null 2>&1 &
    else
      "$game" "$@" >/dev/null 2>&1 &
    fi
    pid=$!
    first_frame_after_start
    game_figures=$(measure "$pid" "$([ "$kind" = stage ] && echo 0 || echo "$seconds")")
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || true
    [ "$kind" = stage ] || frames=$((seconds * 60 + 120))
    PACED=1 "$floor" "$frames" "$width" "$height" "$share" >/dev/null 2>&1 &
    pid=$!
    floor_figures=$(measure "$pid" "$([ "$kind" = stage ] && echo 0 || echo "$seconds")")
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || true
    echo "$game_figures $floor_figures"
  done
  exit 0
fi

game=$(realpath "$1")
rounds=${2:-3}
title_seconds=${3:-30}
yardsticks=${YARDSTICKS:-$root/../shared/bench}
[ -e "$yardsticks/surface-floor.c" ] || yardsticks=${YARDSTICKS:-$root/../../shared/bench}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
gcc -O2 "$yardsticks/surface-floor.c" -o "$build/surface-floor" $(sdl2-config --cflags --libs)
export XVFB_SCREEN=1920x1080x24 XVFB_WM=""

# The share of rows the game changes over the replay, as its timedemo counts it (SHARE overrides).
share=${SHARE:-$(cd "$build" && ln -s "$root/data" data &&
  XDG_STATE_HOME="$build/state" "$here/with_xvfb.sh" "$game" --replay "$here/replays/cow-whole-game.replay" \
    --timedemo 2>/dev/null | sed -nE 's/.* ([0-9.]+) % of the rows changed.*/\1/p' |
  awk '{ printf "%.4f", $1 / 100 }')}
[ -n "$share" ] || { echo "cpu_at_60: the timedemo printed no share of rows changed (give SHARE=0..1)" >&2; exit 1; }

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
report() {
  local name=$1 runs=$2
  printf '%-30s game %6.2f %% of a core, %6.1f wake-ups/s; yardstick %6.2f %%, %6.1f/s; CPU ratio %.2f (rounds: %s) load %s\n' \
    "$name" "$(awk '{ print $1 }' <<<"$runs" | median)" "$(awk '{ print $2 }' <<<"$runs" | median)" \
    "$(awk '{ print $3 }' <<<"$runs" | median)" "$(awk '{ print $4 }' <<<"$runs" | median)" \
    "$(awk '{ print $1 / $3 }' <<<"$runs" | median)" "$(awk '{ printf "%.2f ", $1 / $3 }' <<<"$runs")" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
}

echo "share of rows the game changes: $share; load at start $(cut -d' ' -f1-3 /proc/loadavg)"
report "stage, scale 1" "$("$here/with_xvfb.sh" bash "$0" --inner stage "$game" "$build/surface-floor" "$rounds" \
  640 480 "$share" 0 --scale 1)"
report "stage, scale 2" "$("$here/with_xvfb.sh" bash "$0" --inner stage "$game" "$build/surface-floor" "$rounds" \
  1280 960 "$share" 0 --scale 2)"
report "title, scale 1" "$("$here/with_xvfb.sh" bash "$0" --inner title "$game" "$build/surface-floor" "$rounds" \
  640 480 0 "$title_seconds" --scale 1)"
