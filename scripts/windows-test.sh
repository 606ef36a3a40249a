#!/usr/bin/env bash
# Builds the Windows game (scripts/windows.sh) and runs its tests under Wine on Xvfb: the headless unit
# tests cross-built, stage-sim.exe against the golden traces and its own check, the packed game's
# title against the Linux game's (build/barnstorm, built first by scripts/build.sh), the whole-game
# timedemo, and the zip itself. Prints how long each part took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
bash scripts/windows.sh
built=$SECONDS
ctest --preset windows
echo "windows: build $((built - started)) s, tests $((SECONDS - built)) s"
