#!/usr/bin/env bash
# The game against bare SDL2 programs on the same private Xvfb (1920x1080), run in turn round by round
# so that a machine's changing load falls on all alike, with the ratios:
#  - presenting: the committed whole-game replay's --timedemo (frames a second, unpaced) against
#    surface-floor doing the same work: as many frames converted into a window's surface of the size
#    the game's picture takes (640x480 at scale 1, 1280x960 at scale 2 and fullscreen whole,
#    1440x1080 fullscreen fit) with the share of rows the game changed (the timedemo counts and
#    prints it), only those rows sent. Second figure: present-floor-wh at the same size, which
#    uploads and presents every row of a 32-bit texture each frame (more work than the game does);
#  - start-up: exec to the game's first title frame against sdl-floor-lean (exec, SDL video only, a
#    640x480 window's surface without SDL's GL framebuffer attempt, one frame).
# A ratio is the game's frames a second over the yardstick's (at least 1: the game presents as fast
# as a bare loop doing its work), and the game's start-up over the yardstick's; each is the median of
# the rounds' ratios. The yardsticks are C files built here with gcc; YARDSTICKS names their directory.
# With BEFORE=OTHER_GAME (an earlier build), each round runs that game too, right after GAME, and a
# second line gives its ratios against the same yardsticks' runs: before and after in one
# interleaved run.
# Usage: bench/present_bench.sh GAME [ROUNDS [STARTS]]   (SHARE=0..1 for a game that prints no share)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
source "$here/first_frame.sh"

if [ "${1:-}" = --inner ]; then
  # One configuration on the display with_xvfb.sh opened: ROUNDS of game, then the yardsticks.
  shift
  kind=$1 game=$2 build=$3 rounds=$4 width=$5 height=$6 before=$7
  shift 7
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  ln -s "$root/data" "$work/data"
  cd "$work"
  export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
  fps() { sed -nE 's/.* ([0-9.]+) frames per second$/\1/p'; }
  # A game's start, exec to its first title frame (ms).
  started() {
    rm -f Log.txt
    start=$EPOCHREALTIME
    "$1" >/dev/null 2>&1 &
    pid=$!
    first_frame_after_start
    kill -TERM "$pid"
    wait "$pid" || true
    awk -v a="$start" -v b="$shown" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
  }
  # A game's timedemo: its frames a second, frames and share of rows changed.
  timedemo() {
    out=$("$1" "${@:2}" --replay "$here/replays/cow-whole-game.replay" --timedemo 2>/dev/null)
    frames=$(sed -nE 's/^timedemo: ([0-9]+) frames in .*/\1/p' <<<"$out")
    share=$(sed -nE 's/.* ([0-9.]+) % of the rows changed.*/\1/p' <<<"$out" | awk '{ printf "%.4f", $1 / 100 }')
    share=${share:-${SHARE:?the timedemo printed no share of rows changed: give SHARE=0..1}}
    echo "$(fps <<<"$out") $frames $share"
  }
  for _ in $(seq 1 "$rounds"); do
    if [ "$kind" = startup ]; then
      game_ms=$(started "$game")
      before_ms=""
      [ -n "$before" ] && before_ms=$(started "$before")
      start_floor=$EPOCHREALTIME
      shown_floor=$("$build/sdl-floor-lean" 2>/dev/null)
      floor_ms=$(awk -v c="$start_floor" -v d="$shown_floor" 'BEGIN { printf "%.1f", (d - c) * 1000 }')
      echo "$game_ms $floor_ms ${before_ms:-0}"
    else
      read -r game_fps frames share <<<"$(timedemo "$game" "$@")"
      before_fps=0
      [ -n "$before" ] && read -r before_fps _ _ <<<"$(timedemo "$before" "$@")"
      same=$("$build/surface-floor" "$frames" "$width" "$height" "$share" 2>/dev/null | fps)
      whole=$("$build/present-floor-wh" "$frames" "$width" "$height" 2>/dev/null | fps)
      echo "$game_fps $same $whole $share $before_fps"
    fi
  done
  exit 0
fi

game=$(realpath "$1")
before=""
[ -n "${BEFORE:-}" ] && before=$(realpath "$BEFORE")
rounds=${2:-3}
starts=${3:-7}
# Beside the clone by default (a worktree one level further down).
yardsticks=${YARDSTICKS:-$root/../shared/bench}
[ -e "$yardsticks/surface-floor.c" ] || yardsticks=${YARDSTICKS:-$root/../../shared/bench}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
for floor in surface-floor present-floor-wh sdl-floor-lean; do
  gcc -O2 "$yardsticks/$floor.c" -o "$build/$floor" $(sdl2-config --cflags --libs)
done

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$1" '{ print $c }' <<<"$2" | median; }
ratios() { awk -v c="$1" '{ printf "%.2f ", $1 / $c }' <<<"$2"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

presenting() {
  local name=$1 runs=$2
  printf '%-30s game %7.1f fps (rows changed %.1f %%); surface-floor %7.1f: ratio %.2f (rounds: %s); present-floor-wh %7.1f: ratio %.2f; load %s\n' \
    "$name" "$(column 1 "$runs")" "$(awk '{ print $4 * 100 }' <<<"$runs" | median)" "$(column 2 "$runs")" \
    "$(awk '{ print $1 / $2 }' <<<"$runs" | median)" "$(ratios 2 "$runs")" "$(column 3 "$runs")" \
    "$(awk '{ print $1 / $3 }' <<<"$runs" | median)" "$(load)"
  [ -z "$before" ] && return
  printf '%-30s before %7.1f fps; surface-floor %7.1f: ratio %.2f (rounds: %s); present-floor-wh ratio %.2f\n' \
    "" "$(column 5 "$runs")" "$(column 2 "$runs")" "$(awk '{ print $5 / $2 }' <<<"$runs" | median)" \
    "$(awk '{ printf "%.2f ", $5 / $2 }' <<<"$runs")" "$(awk '{ print $5 / $3 }' <<<"$runs" | median)"
}

export XVFB_SCREEN=1920x1080x24
presenting "timedemo, scale 1 (640x480)" \
  "$(XVFB_WM="" "$here/with_xvfb.sh" bash "$0" --inner present "$game" "$build" "$rounds" 640 480 "$before" --scale 1)"
presenting "timedemo, scale 2 (1280x960)" \
  "$(XVFB_WM="" "$here/with_xvfb.sh" bash "$0" --inner present "$game" "$build" "$rounds" 1280 960 "$before" --scale 2)"
presenting "timedemo, fit (1440x1080)" \
  "$(XVFB_WM=openbox "$here/with_xvfb.sh" bash "$0" --inner present "$game" "$build" "$rounds" 1440 1080 "$before" --fullscreen)"
presenting "timedemo, whole (1280x960)" \
  "$(XVFB_WM=openbox "$here/with_xvfb.sh" bash "$0" --inner present "$game" "$build" "$rounds" 1280 960 "$before" \
    --fullscreen --scaling whole)"
runs=$(XVFB_WM="" "$here/with_xvfb.sh" bash "$0" --inner startup "$game" "$build" "$starts" 0 0 "$before")
printf '%-30s game %6.1f ms, sdl-floor-lean %6.1f ms: ratio %.2f (starts: %s); load %s\n' "start-up" \
  "$(column 1 "$runs")" "$(column 2 "$runs")" "$(awk '{ print $1 / $2 }' <<<"$runs" | median)" \
  "$(ratios 2 "$runs")" "$(load)"
[ -z "$before" ] || printf '%-30s before %6.1f ms: ratio %.2f (starts: %s)\n' "" "$(column 3 "$runs")" \
  "$(awk '{ print $3 / $2 }' <<<"$runs" | median)" "$(awk '{ printf "%.2f ", $3 / $2 }' <<<"$runs")"
