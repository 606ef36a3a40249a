#!/usr/bin/env bash
# The built game started by a careless user, a packager or an unlucky system: closed standard
# streams, a pipe nobody reads, no display or an odd one, no thread to spare, a Log.txt that is not a
# file, FIFOs and folders in data/, a FIFO in a font folder, a launcher with nowhere to keep its log,
# a file-size limit, no sound card, relative XDG directories. For each: the exit status, what stderr
# says, and that nothing but the game's own files changed.
# Usage: test_hostile_window.sh GAME SOURCE_DIR
GAME=$1 SOURCE_DIR=$2
source "$SOURCE_DIR/tests/window/lib.sh"
start_xvfb

MAIN_DISPLAY=$DISPLAY
EXTRA_XVFB=()
stop_extra_screens() {
  local pid
  for pid in "${EXTRA_XVFB[@]}"; do kill "$pid" 2>/dev/null || true; done
}
# Before cleanup, which waits for every child.
trap 'report_unexpected_exit $?; stop_extra_screens; cleanup' EXIT

OUTSIDE=$WORK/outside # stands for the player's own files
mkdir -p "$GAME_DIR" "$OUTSIDE"
echo "a letter the game must never touch" >"$OUTSIDE/precious.txt"

# Everything in the game's directory (but its logs) and outside it: names, kinds, sizes, contents.
snapshot() {
  (cd "$WORK" && find game outside \( -path game/Log.txt -o -path game/Log.old.txt \) -type f -prune -o \
    -printf '%p %y %s\n' | sort
    find outside -type f -exec md5sum {} + | sort)
}
# Fails unless stderr (in $WORK/stderr) says what it should.
stderr_says() {
  grep -q -- "$1" "$WORK/stderr" || fail "$CASE: stderr does not say '$1': $(head -c 600 "$WORK/stderr")"
}
# Waits for a window titled DxLib (the game's) and sets WID; fails if the game exits first.
wait_window() {
  local i
  WID=""
  for i in $(seq 1 $((WAIT_SECONDS * 10))); do
    WID=$(xdotool search --onlyvisible --name '^DxLib$' 2>/dev/null | head -n1 || true)
    [ -n "$WID" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || { wait "$GAME_PID" || true; fail "$CASE: the game exited before its window appeared: $(head -c 600 "$WORK/stderr")"; }
    sleep 0.1
  done
  fail "$CASE: no window appeared"
}
# Starts one more Xvfb with the given screen depth and sets SCREEN to its display name. Like
# start_xvfb's, it never resets: else it would start over as the xdpyinfo that found it ready leaves,
# and refuse the game that connects meanwhile ("no display" where the case expects a window).
start_screen() {
  local depth=$1 fifo="$WORK/displayfd-$1" i
  Xvfb -displayfd 3 -screen 0 "640x480x$depth" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>"$WORK/xvfb-$depth.log" &
  EXTRA_XVFB+=($!)
  for i in $(seq 1 $((WAIT_SECONDS * 10))); do
    if [ -s "$fifo" ] && DISPLAY=":$(head -n1 "$fifo")" xdpyinfo >/dev/null 2>&1; then
      SCREEN=":$(head -n1 "$fifo")"
      return 0
    fi
    sleep 0.1
  done
  fail "an Xvfb of depth $depth did not start"
}

# --- How each case starts the game (in $GAME_DIR, stderr to $WORK/stderr unless said otherwise) ---
# Each takes the environment (env arguments); WRAP is what runs the game (prlimit, the launcher).
# A game that plays: its window appears, the title is left with Escape, exit status 0.
plays() {
  plays_until_title "$@"
  ! declare -F "while_playing_$name" >/dev/null || "while_playing_$name"
  quit_from_title
}
# The launcher (a copy beside the game, as installed): its game plays; where the log is, the checks say.
launches() {
  (cd "$GAME_DIR" && exec env "$@" "$WORK/bin/barnstorm-launcher") >"$WORK/stdout" 2>"$WORK/stderr" &
  GAME_PID=$!
  wait_window
  quit_from_title
}
# A game that cannot start: exit status 255 and no window.
refuses() {
  (cd "$GAME_DIR" && exec "${WRAP[@]}" env "$@" "$RUN") >"$WORK/stdout" 2>"$WORK/stderr" &
  GAME_PID=$!
  wait_exit
  [ "$EXIT_CODE" = 255 ] || fail "$CASE: exit status $EXIT_CODE, not 255"
  [ "$(wc -l <"$WORK/stderr")" -ge 1 ] || fail "$CASE: stderr is empty"
}
# Standard input, output and error closed: the game must open them on /dev/null itself, else the
# display connection takes fd 2 and the game hangs when it closes the window.
plays_with_closed_streams() {
  (cd "$GAME_DIR" && exec "${WRAP[@]}" env "$@" "$RUN" <&- >&- 2>&-) &
  GAME_PID=$!
  wait_window
  local fd
  for fd in 0 1 2; do
    [ "$(readlink "/proc/$GAME_PID/fd/$fd")" = /dev/null ] || fail "$CASE: fd $fd is $(readlink "/proc/$GAME_PID/fd/$fd")"
  done
  : >"$WORK/stderr"
  wait_logged started
  quit_from_title
}
# Output and error into a pipe whose reader is gone before the game writes a line.
plays_into_a_dead_pipe() {
  rm -f "$WORK/pipe" && mkfifo "$WORK/pipe"
  true <"$WORK/pipe" &
  local reader=$!
  (cd "$GAME_DIR" && exec "${WRAP[@]}" env "$@" "$RUN") >"$WORK/pipe" 2>&1 &
  GAME_PID=$!
  wait "$reader" || true
  : >"$WORK/stderr"
  wait_window
  quit_from_title
}
# A second copy of the game started in the same directory while the first plays: each keeps its log
# (the first one's as Log.old.txt), and each ends with status 0 (the second one by SIGTERM).
plays_beside_another_copy() {
  plays_until_title "$@"
  local first_pid=$GAME_PID first_wid=$WID i
  (cd "$GAME_DIR" && exec env "$@" "$RUN") >"$WORK/stdout" 2>"$WORK/stderr" &
  GAME_PID=$!
  for i in $(seq 1 $((WAIT_SECONDS * 10))); do
    [ -f "$GAME_DIR/Log.old.txt" ] && logged started && break
    [ "$i" -lt $((WAIT_SECONDS * 10)) ] || fail "$CASE: the second copy never started its own log"
    sleep 0.1
  done
  kill -TERM "$GAME_PID"
  wait_exit
  [ "$EXIT_CODE" = 0 ] || fail "$CASE: the second copy ended with status $EXIT_CODE on SIGTERM"
  GAME_PID=$first_pid WID=$first_wid
  quit_from_title
}
plays_until_title() {
  (cd "$GAME_DIR" && exec "${WRAP[@]}" env "$@" "$RUN") >"$WORK/stdout" 2>"$WORK/stderr" &
  GAME_PID=$!
  wait_window
  [[ $says == *"no Log.txt"* || $says == *"Log.txt could not be written"* ]] || wait_logged started
}

# --- What each case prepares, and checks beyond the table's ---
fresh() {
  rm -rf "${GAME_DIR:?}"/* "$GAME_DIR"/.[!.]* 2>/dev/null || true
  ln -sfn "$SOURCE_DIR/data" "$GAME_DIR/data"
}
prepare_log_symlink() { ln -s "$OUTSIDE/precious.txt" "$GAME_DIR/Log.txt"; }
prepare_log_dangling() { ln -s "$OUTSIDE/made-by-the-game.txt" "$GAME_DIR/Log.txt"; }
prepare_log_fifo() { mkfifo "$GAME_DIR/Log.txt"; }
prepare_log_directory() { mkdir "$GAME_DIR/Log.txt"; }
prepare_previous_log() { echo "the previous run's log" >"$GAME_DIR/Log.txt"; }
check_previous_log() {
  grep -q "the previous run's log" "$GAME_DIR/Log.old.txt" || fail "$CASE: Log.old.txt is not the previous log"
  grep -q "shut down" "$GAME_DIR/Log.txt" || fail "$CASE: Log.txt is not this run's"
}
# data/ of links to the real files, but two pictures and a music file are FIFOs or a folder.
prepare_data_fifos() {
  rm "$GAME_DIR/data" && mkdir "$GAME_DIR/data"
  ln -s "$SOURCE_DIR"/data/* "$GAME_DIR/data/"
  rm "$GAME_DIR/data/caw.bmp" "$GAME_DIR/data/title.ogg" "$GAME_DIR/data/dog.bmp"
  mkfifo "$GAME_DIR/data/caw.bmp" "$GAME_DIR/data/title.ogg"
  mkdir "$GAME_DIR/data/dog.bmp"
}
check_data_fifos() {
  local what
  for what in 'picture "data/caw.bmp" could not be opened: it is not a regular file' \
    'music "data/title.ogg" could not be opened: it is not a regular file' \
    'picture "data/dog.bmp" could not be opened: it is a directory'; do
    [ "$(grep -cF -- "$what" "$GAME_DIR/Log.txt")" = 1 ] || fail "$CASE: Log.txt does not say once: $what"
  done
}
# fontconfig knows one font folder, which holds a FIFO named as a font: fontconfig would wait on it
# for ever (fc-list does); the game passes it over and says so.
prepare_font_folder_fifo() {
  rm -rf "$WORK/fonts" && mkdir -p "$WORK/fonts/cache" && mkfifo "$WORK/fonts/ipag.ttf"
  printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
    "$WORK/fonts" "$WORK/fonts/cache" >"$WORK/fonts.conf"
}
check_font_folder_fifo() {
  logged "$WORK/fonts/ipag.ttf is a FIFO in a font folder" || fail "$CASE: Log.txt does not name the FIFO"
}
# The picture is the game's, through SDL's software drawing.
while_playing_30_bit_screen() { wait_for "the title screen" on_title; }
prepare_dead_pipe() { mkdir "$GAME_DIR/Log.txt"; } # so that the game has a line for stderr at once
check_second_copy() {
  local log
  for log in Log.old.txt Log.txt; do
    if ! grep -q "barnstorm starting" "$GAME_DIR/$log" || ! grep -q "shut down" "$GAME_DIR/$log"; then
      fail "$CASE: $log does not hold one whole run"
    fi
  done
  [ "$(grep -c "barnstorm starting" "$GAME_DIR/Log.old.txt")" = 1 ] || fail "$CASE: Log.old.txt holds two runs"
}
# No thread can start: each asks for a stack far larger than memory. (An --nproc limit would do it
# too, but not for root.)
THREADLESS=(prlimit --stack=1099511627776)
check_no_thread() { logged 'music "data/title.ogg" is not played: its decoding thread could not start' ||
  fail "$CASE: Log.txt does not tell of the decoding thread"; }
# A file-size limit reached by Log.txt: said once on stderr, the log stops whole lines short of it,
# and the game plays on (SIGXFSZ would have ended it with no word).
FSIZE_LIMIT=400
check_file_size_limit() {
  [ "$(wc -l <"$WORK/stderr")" = 1 ] || fail "$CASE: stderr holds more than the one line: $(cat "$WORK/stderr")"
  [ "$(stat -c %s "$GAME_DIR/Log.txt")" -le $FSIZE_LIMIT ] || fail "$CASE: Log.txt is larger than the limit"
}
# No sound card (ALSA's card 99, no pulse server to be found): the libraries' chatter ("ALSA lib ...",
# "Failed to create secure directory") goes to Log.txt, not to the player's terminal.
check_no_sound_card() {
  [ ! -s "$WORK/stderr" ] || fail "$CASE: stderr is not empty: $(head -c 600 "$WORK/stderr")"
  logged "no sound" || fail "$CASE: Log.txt does not say there is no sound"
}
# Relative XDG directories are ignored, as the base directory rules say: nothing appears in the
# directory the game runs in (the snapshot checks), neither from the game nor from libpulse.
check_relative_xdg() {
  [ ! -s "$WORK/stderr" ] || fail "$CASE: stderr is not empty: $(head -c 600 "$WORK/stderr")"
  logged "ignored" || fail "$CASE: Log.txt does not tell of the relative paths ignored"
}
# The launcher's log is where it said; none is left in the directory it was started from.
launched_log_in() {
  local log
  log=$(find "$1" -name Log.txt -path "$2" -print -quit 2>/dev/null)
  if [ -z "$log" ] || ! grep -q "shut down" "$log"; then fail "$CASE: no whole Log.txt in $1"; fi
  [ ! -e "$GAME_DIR/Log.txt" ] || fail "$CASE: a Log.txt was written where the launcher was started"
}
check_launcher_usual() {
  launched_log_in "$WORK/state" "$WORK/state/barnstorm/Log.txt"
  [ ! -s "$WORK/stderr" ] || fail "$CASE: the launcher said something: $(cat "$WORK/stderr")"
}
check_launcher_state_is_a_file() { launched_log_in "$WORK/tmp" "$WORK/tmp/barnstorm.*/Log.txt"; }
check_launcher_no_home() { launched_log_in "$WORK/tmp" "$WORK/tmp/barnstorm.*/Log.txt"; }
prepare_launcher_usual() { rm -rf "$WORK/state" "$WORK/tmp" && mkdir -p "$WORK/tmp"; }
prepare_launcher_state_is_a_file() { prepare_launcher_usual && echo "not a directory" >"$WORK/statefile"; }
prepare_launcher_no_home() { prepare_launcher_usual; }
mkdir -p "$WORK/bin"
cp "$SOURCE_DIR/packaging/barnstorm-launcher" "$WORK/bin/"
ln -s "$GAME" "$WORK/bin/barnstorm"

# The driver asked for is the one named, though X is there; libwayland's own complaint goes to
# Log.txt, not to the terminal.
check_wayland_asked_with_x() {
  [ "$(wc -l <"$WORK/stderr")" = 1 ] || fail "$CASE: stderr holds more than the one line: $(cat "$WORK/stderr")"
  logged "libraries said: error: XDG_RUNTIME_DIR" || fail "$CASE: Log.txt does not have what libwayland said"
}
# What the environment holds reaches the terminal and Log.txt escaped, SDL's own texts too.
ESCAPE=$'\e' BELL=$'\a'
check_control_bytes_in_environment() {
  grep -qF 'asks for "\x1b[31mx11": SDL has no video driver of that name' "$WORK/stderr" ||
    fail "$CASE: stderr says: $(cat -v "$WORK/stderr")"
  logged 'SDL could not start: \x1b[31mx11 not available' || fail "$CASE: Log.txt does not have SDL's text escaped"
  if grep -q "[$ESCAPE$BELL]" "$WORK/stderr" "$GAME_DIR/Log.txt"; then
    fail "$CASE: a control byte reached stderr or Log.txt: $(cat -v "$WORK/stderr" "$GAME_DIR/Log.txt")"
  fi
}

# --- The cases ---
# name | how it runs | stderr says ("" for nothing to check) | environment (env arguments: -u first)
CASES=(
  "closed-streams|plays_with_closed_streams||SDL_AUDIODRIVER=dummy"
  "dead-pipe|plays_into_a_dead_pipe||SDL_AUDIODRIVER=dummy"
  "no-display|refuses|barnstorm: cannot start: no display (DISPLAY is not set)|-u DISPLAY -u WAYLAND_DISPLAY"
  "dead-display|refuses|barnstorm: cannot start: no display (cannot connect to DISPLAY \":4999\")|-u WAYLAND_DISPLAY DISPLAY=:4999"
  "wayland-asked-with-x|refuses|barnstorm: cannot start: no display (SDL_VIDEODRIVER asks for \"wayland\": WAYLAND_DISPLAY and XDG_RUNTIME_DIR are not set)|-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR SDL_VIDEODRIVER=wayland"
  "control-bytes-in-environment|refuses||-u WAYLAND_DISPLAY SDL_VIDEODRIVER=${ESCAPE}[31mx11 LANG=C${ESCAPE}]0;owned${BELL}"
  "8-bit-screen|refuses|barnstorm: cannot start: the display's colour depth is not supported|DISPLAY=@8"
  "30-bit-screen|plays||DISPLAY=@30 SDL_AUDIODRIVER=dummy"
  "no-thread|plays||SDL_AUDIODRIVER=dummy"
  "log-symlink|plays|no Log.txt this time (it is a symbolic link); playing on without a log|SDL_AUDIODRIVER=dummy"
  "log-dangling|plays|no Log.txt this time (it is a symbolic link)|SDL_AUDIODRIVER=dummy"
  "log-fifo|plays|no Log.txt this time (it is a FIFO)|SDL_AUDIODRIVER=dummy"
  "log-directory|plays|no Log.txt this time (it is a directory)|SDL_AUDIODRIVER=dummy"
  "previous-log|plays||SDL_AUDIODRIVER=dummy"
  "second-copy|plays_beside_another_copy||SDL_AUDIODRIVER=dummy"
  "data-fifos|plays||SDL_AUDIODRIVER=dummy"
  "font-folder-fifo|plays||SDL_AUDIODRIVER=dummy FONTCONFIG_FILE=$WORK/fonts.conf"
  "file-size-limit|plays|barnstorm: Log.txt could not be written (File too large); playing on without the rest of the log|SDL_AUDIODRIVER=dummy"
  "no-sound-card|plays||-u SDL_AUDIODRIVER -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME -u PULSE_SERVER HOME=/proc ALSA_CARD=99"
  "relative-xdg|plays||-u SDL_AUDIODRIVER -u PULSE_SERVER ALSA_CARD=99 HOME=$WORK/home XDG_CONFIG_HOME=config XDG_STATE_HOME=state XDG_CACHE_HOME=cache XDG_DATA_HOME=data-home XDG_RUNTIME_DIR=run"
  "launcher-usual|launches||SDL_AUDIODRIVER=dummy XDG_STATE_HOME=$WORK/state"
  "launcher-state-is-a-file|launches|barnstorm-launcher: cannot use $WORK/statefile/barnstorm; the game runs in $WORK/tmp/barnstorm.|SDL_AUDIODRIVER=dummy XDG_STATE_HOME=$WORK/statefile TMPDIR=$WORK/tmp"
  "launcher-no-home|launches|barnstorm-launcher: cannot use ~/.local/state (HOME is not set)/barnstorm|-u HOME -u XDG_STATE_HOME SDL_AUDIODRIVER=dummy TMPDIR=$WORK/tmp"
)

for row in "${CASES[@]}"; do
  IFS='|' read -r CASE how says environment <<<"$row"
  name=${CASE//-/_}
  fresh
  ! declare -F "prepare_$name" >/dev/null || "prepare_$name"
  before=$(snapshot)
  # "DISPLAY=@N": the case runs (and is watched) on a screen of depth N, started for it.
  export DISPLAY=$MAIN_DISPLAY
  if [[ $environment =~ DISPLAY=@([0-9]+) ]]; then
    start_screen "${BASH_REMATCH[1]}"
    environment=${environment/DISPLAY=@${BASH_REMATCH[1]}/}
    export DISPLAY=$SCREEN
  fi
  read -ra args <<<"$environment"
  RUN=$GAME WRAP=()
  if [ "$CASE" = no-thread ]; then
    if [ "$(cat /proc/sys/vm/overcommit_memory)" = 1 ]; then
      echo "skipped: $CASE (this system grants any stack size, so no thread fails to start)"
      continue
    fi
    WRAP=("${THREADLESS[@]}")
  fi
  [ "$CASE" != file-size-limit ] || WRAP=(prlimit --fsize=$FSIZE_LIMIT)
  "$how" "${args[@]}"
  [ -z "$says" ] || stderr_says "$says"
  # Log.txt gives the same reason as stderr.
  [ "$how" != refuses ] || logged "${says#barnstorm: cannot start: }" || fail "$CASE: Log.txt does not give the reason"
  ! declare -F "check_$name" >/dev/null || "check_$name"
  after=$(snapshot)
  [ "$before" = "$after" ] || fail "$CASE: files besides the game's logs changed: $(diff <(echo "$before") <(echo "$after"))"
  echo "ok: $CASE"
done
echo "hostile system window test passed"
