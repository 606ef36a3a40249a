# Helpers for the tests of the packed Windows game under Wine on Xvfb. Source it after
# tests/window/lib.sh (whose Xvfb, screenshots and screen recognisers these tests share); set
# WINE_RUN (the build's wine-run) and ZIP (the packed game) first.

# The zip unpacked in a folder of the test's own, as a player would unpack it anywhere.
unpack_zip() {
  mkdir -p "$WORK/unpacked"
  (cd "$WORK/unpacked" && unzip -q "$ZIP")
  FOLDER=$(echo "$WORK"/unpacked/barnstorm-*-windows-x86_64)
  [ -f "$FOLDER/barnstorm.exe" ] || fail "the zip has no barnstorm-*-windows-x86_64/barnstorm.exe"
}

# Starts barnstorm.exe from the unpacked folder (its working directory, as a double click does) with
# the arguments given, and waits for its window. Sets GAME_PID, WID, and LAUNCH_MS: the time from
# the start to the window's appearance.
launch_windows_game() {
  GAME_DIR="$FOLDER"
  rm -f "$FOLDER/Log.txt"
  local started
  started=$(date +%s%N)
  (cd "$FOLDER" && exec env -u LC_ALL -u LC_MESSAGES LANG=C "$WINE_RUN" barnstorm.exe "$@") >"$WORK/game.out" 2>&1 &
  GAME_PID=$!
  local i
  WID=""
  for i in $(seq 1 $((WAIT_SECONDS * 20))); do
    WID=$(xdotool search --onlyvisible --name '^DxLib$' 2>/dev/null | head -n1 || true)
    [ -n "$WID" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "barnstorm.exe exited before its window appeared: $(cat "$WORK/game.out")"
    sleep 0.05
  done
  [ -n "$WID" ] || fail "no window titled DxLib appeared"
  LAUNCH_MS=$((($(date +%s%N) - started) / 1000000))
}

# The window's picture once it stands still (two shots a quarter second apart the same), into FILE.
still_shot() {
  local i
  shot
  for i in $(seq 1 $((WAIT_SECONDS * 4))); do
    sleep 0.25
    cp "$WORK/shot.png" "$WORK/previous.png"
    shot
    [ "$(compare -metric AE "$WORK/shot.png" "$WORK/previous.png" /dev/null 2>&1 || true)" = 0 ] && break
  done
  cp "$WORK/shot.png" "$1"
}
