#!/usr/bin/env bash
# Runs a command on a private Xvfb display (started on a free number, stopped afterwards).
# Usage: bench/with_xvfb.sh COMMAND [ARG ...]
# XVFB_SCREEN sets the screen (WIDTHxHEIGHTxDEPTH, default 1024x768x24); XVFB_WM=openbox starts that
# window manager first, for what only a window manager does (a fullscreen window gets the screen).
set -euo pipefail
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
wm=""
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
if [ "${XVFB_WM:-}" = openbox ]; then
  HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Openbox names its theme last in its start-up: from then on it manages new windows at once.
  for _ in $(seq 1 100); do xprop -root _OB_THEME 2>/dev/null | grep -q '=' && break; sleep 0.1; done
fi
# Measured as a first start: no display choice remembered from the player's own games.
export XDG_CONFIG_HOME="$work/config"
"$@"
