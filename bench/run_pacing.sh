#!/usr/bin/env bash
# Measures the kit's frame pacing in a real window under a private Xvfb.
# Usage: bench/run_pacing.sh PACING-BINARY [frames]
set -euo pipefail
binary=$1
frames=${2:-600}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
cd "$work" && "$binary" "$frames"
