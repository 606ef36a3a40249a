#!/usr/bin/env bash
# The command line of the built game: --help and --version print and exit before any window opens, a
# mistake exits 2 with a message and the usage, --seed is written to Log.txt, and the display options
# give the window they name.
# Usage: test_command_line.sh GAME SOURCE_DIR XCLOSE
GAME=$1 SOURCE_DIR=$2 XCLOSE=$3
XVFB_SCREEN=1920x1080x24
# A window manager maps the game's window; on a loaded machine it may take its time.
WAIT_SECONDS=60
source "$(dirname "$0")/lib.sh"

# Runs the game with the given arguments in a fresh directory; sets CODE, OUT and ERR.
run_cli() {
  rm -rf "$WORK/cli"
  mkdir -p "$WORK/cli"
  CODE=0
  (cd "$WORK/cli" && exec "$GAME" "$@") >"$WORK/cli.out" 2>"$WORK/cli.err" || CODE=$?
  OUT=$(cat "$WORK/cli.out")
  ERR=$(cat "$WORK/cli.err")
}

# No display at all: had the kit started, these would exit 255.
unset DISPLAY WAYLAND_DISPLAY
run_cli --help
[ "$CODE" = 0 ] || fail "--help exited with $CODE"
grep -q '^usage: barnstorm' <<<"$OUT" || fail "--help printed no usage on stdout: $OUT"
for option in '--scale N' --fullscreen --window '--seed N' --version; do
  grep -q -- "$option" <<<"$OUT" || fail "--help does not list $option"
done
[ -z "$ERR" ] || fail "--help wrote to stderr: $ERR"
[ ! -e "$WORK/cli/Log.txt" ] || fail "--help started the kit (Log.txt written)"

run_cli --version
[ "$CODE" = 0 ] || fail "--version exited with $CODE"
grep -Eq '^barnstorm [0-9]+\.[0-9]+\.[0-9]+$' <<<"$OUT" || fail "--version printed '$OUT'"
echo "ok: --help and --version"

# Mistakes, with a display there to open a window on: exit 2, a message naming the mistake and the
# usage on stderr, nothing on stdout, and the kit never started.
start_xvfb
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086 # the arguments are words on purpose
  run_cli $args
  [ "$CODE" = 2 ] || fail "'$args' exited with $CODE, not 2"
  grep -q "^barnstorm: .*$message" <<<"$ERR" || fail "'$args': no message about $message in: $ERR"
  grep -q '^usage: barnstorm' <<<"$ERR" || fail "'$args': no usage on stderr"
  [ -z "$OUT" ] || fail "'$args' wrote to stdout: $OUT"
  [ ! -e "$WORK/cli/Log.txt" ] || fail "'$args' started the kit (Log.txt written)"
done <<'EOF'
--bogus|unknown option '--bogus'
--scale 0|--scale needs a whole number
--scale two|--scale needs a whole number
--scale|--scale needs a value
--seed -1|--seed needs a whole number
--seed 4294967296|--seed needs a whole number
--fullscreen=1|--fullscreen takes no value
level2|unexpected argument 'level2'
EOF
echo "ok: mistakes exit 2 without a window"

# The seed: given, and from the clock, is named in Log.txt so that the storm can be replayed.
GAME_ARGS=(--seed 7)
start_game
wait_logged 'seed 7 (given with --seed)'
"$XCLOSE" "$WID"
wait_exit
GAME_ARGS=()
start_game
wait_logged '(from the clock)'
grep -Eq 'seed [0-9]+ \(from the clock\)' "$GAME_DIR/Log.txt" || fail "Log.txt does not name the clock's seed"
"$XCLOSE" "$WID"
wait_exit
echo "ok: the seed in Log.txt"

# The display options, and the choice they make remembered for the next start (no options).
start_wm
client_size() { xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
while IFS='|' read -r args size; do
  # shellcheck disable=SC2206
  GAME_ARGS=($args)
  start_game
  wait_for "the title screen ($args)" true
  [ "$(client_size)" = "$size" ] || fail "'$args' gave a $(client_size) window, not $size"
  "$XCLOSE" "$WID"
  wait_exit
  [ "$EXIT_CODE" = 0 ] || fail "'$args': closing the window exited with $EXIT_CODE"
  echo "ok: '$args' gives $size"
done <<'EOF'
--scale 2|1280x960
|1280x960
--fullscreen|1920x1080
|1920x1080
--window|1280x960
--scale 1|640x480
|640x480
EOF
grep -qx 'display=window' "$XDG_CONFIG_HOME/barnstorm/settings.conf" || fail "the display chosen last is not saved"
grep -qx 'scale=1' "$XDG_CONFIG_HOME/barnstorm/settings.conf" || fail "the scale chosen last is not saved"

echo "command line test passed"
