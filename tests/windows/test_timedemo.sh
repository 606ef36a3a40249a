#!/usr/bin/env bash
# The committed whole game (the cow through the storm, the boss run and the ending) played back by the
# packed Windows game under Wine, unpaced: it must end as it was recorded on Linux, frame for frame.
# The playback itself checks that: a game that reads another number of frames or ends otherwise than
# the recording is refused with exit 2.
# Usage: test_timedemo.sh WINE_RUN ZIP SOURCE_DIR
WINE_RUN=$1 ZIP=$2 SOURCE_DIR=$3 GAME=unused
source "$SOURCE_DIR/tests/window/lib.sh"
source "$(dirname "$0")/lib.sh"

replay="$SOURCE_DIR/bench/replays/cow-whole-game.replay"

unpack_zip
cp "$replay" "$FOLDER/whole-game.replay"
start_xvfb
code=0
(cd "$FOLDER" && timeout 300 "$WINE_RUN" barnstorm.exe --replay whole-game.replay --timedemo) \
  >"$WORK/timedemo.txt" 2>"$WORK/timedemo.err" || code=$?
GAME_DIR="$FOLDER"
[ "$code" = 0 ] || fail "the timedemo exited with $code: $(cat "$WORK/timedemo.txt" "$WORK/timedemo.err")"
line=$(tr -d '\r' <"$WORK/timedemo.txt" | grep '^timedemo: ' || true)
[[ "$line" =~ ^timedemo:\ [0-9]+\ frames\ in\ [0-9.]+\ seconds,\ [0-9.]+\ frames\ per\ second ]] ||
  fail "the timedemo printed: $(cat "$WORK/timedemo.txt")"
echo "barnstorm.exe: $line"
echo "windows timedemo test passed"
