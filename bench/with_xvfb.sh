#!/usr/bin/env bash
# Runs a command on a private Xvfb display (started on a free number, stopped afterwards).
# Usage: bench/with_xvfb.sh COMMAND [ARG ...]
set -euo pipefail
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
# Measured as a first start: no display choice remembered from the player's own games.
export XDG_CONFIG_HOME="$work/config"
"$@"
