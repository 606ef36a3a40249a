#!/usr/bin/env bash
# The web build (build-web/, made by scripts/web.sh) in headless Chromium, served from 127.0.0.1:
# tests/web/page_test.js plays it as a player would, and the title it shows must be the title the
# desktop game shows in a window under Xvfb, pixel for pixel; tests/web/store_test.js keeps the
# player's files through tabs at once, entries written by hand, a full store and a reload;
# tests/web/devices_test.js plays it on a phone by touch and with a pad, fills desktop windows
# sharply, shows the first frame before the stage's music and plays again, offline too. Then
# stage-sim, built for node, must give the trace the desktop's stage-sim gives for the committed
# whole-game replay.
# Usage: test_web.sh GAME SOURCE_DIR STAGE_SIM   (the desktop game and stage-sim, for the references)
GAME=$1 SOURCE_DIR=$2 STAGE_SIM=$3 XCLOSE=true
WAIT_SECONDS=60
source "$SOURCE_DIR/tests/window/lib.sh"
WEB="$SOURCE_DIR/build-web"
REPLAY="$SOURCE_DIR/bench/replays/cow-whole-game.replay"
[ -f "$WEB/index.html" ] || fail "no build-web/index.html: run scripts/web.sh first"

# puppeteer-core as package-lock.json pins it, installed once beside the test.
if [ ! -d "$SOURCE_DIR/tests/web/node_modules/puppeteer-core" ]; then
  (cd "$SOURCE_DIR/tests/web" && npm ci --no-audit --no-fund >"$WORK/npm.log" 2>&1) ||
    { cat "$WORK/npm.log" >&2; fail "npm ci failed"; }
fi

# The desktop's title, in the same language, as the reference.
start_xvfb
GAME_ARGS=(--language ja --seed 1234 --scale 1)
start_game
wait_for "the title screen" on_title
sleep 0.5
shot
cp "$WORK/shot.png" "$WORK/reference.png"
kill "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""

# The page and the replay, served as any static server does.
mkdir -p "$WORK/site"
cp -r "$WEB"/. "$WORK/site/"
cp "$REPLAY" "$WORK/site/"
port_file="$WORK/port"
python3 - "$WORK/site" "$port_file" <<'EOF' >"$WORK/server.log" 2>&1 &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
EOF
SERVER_PID=$!
trap 'report_unexpected_exit $?; kill "$SERVER_PID" 2>/dev/null || true; cleanup' EXIT
for i in $(seq 1 100); do [ -s "$port_file" ] && break; sleep 0.1; done
[ -s "$port_file" ] || fail "the web server did not start: $(cat "$WORK/server.log")"
base="http://127.0.0.1:$(cat "$port_file")"

# The desktop game's link to the whole-game replay, for the page to play (the same run everywhere).
BARNSTORM_RUN_LINK=$("$GAME" --link "$REPLAY") || fail "barnstorm --link failed"
export BARNSTORM_RUN_LINK
node "$SOURCE_DIR/tests/web/page_test.js" "$base" "$WORK" "$(basename "$REPLAY")" || fail "the page test failed"
node "$SOURCE_DIR/tests/web/store_test.js" "$base" "$WORK" || fail "the player's files in the browser are not kept"
node "$SOURCE_DIR/tests/web/devices_test.js" "$base" "$WORK" "$WORK/site" || fail "the page does not play on every device"

# The title area as the window tests compare it (tests/window/test_display.sh), and the whole screen
# above the key hints: their text comes out of this FreeType (2.13.3) a few pixels apart from
# Debian's (2.12.1) in a handful of glyphs.
TITLE_AREA="500x280+70+60"
for area in "$TITLE_AREA" 640x455+0+0; do
  convert "$WORK/reference.png" -crop "$area" +repage "$WORK/expected.png"
  convert "$WORK/title.png" -alpha off -crop "$area" +repage "$WORK/actual.png"
  differing=$(compare -metric AE -fuzz 1% "$WORK/expected.png" "$WORK/actual.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "$differing pixels of the title ($area) differ between the page and the desktop"
done
echo "ok: the page's title is the desktop's, pixel for pixel"

# The same game: stage-sim under node prints the golden traces, and the desktop's trace of the
# whole-game replay, byte for byte.
STAGE_SIM_JS="$SOURCE_DIR/build-web-cmake/tools/stage-sim.js"
[ -f "$STAGE_SIM_JS" ] || fail "no $STAGE_SIM_JS: run scripts/web.sh first"
mkdir -p "$WORK/sim"
ln -sfn "$SOURCE_DIR/data" "$WORK/sim/data"
(cd "$WORK/sim" && cmake "-DSTAGE_SIM=node;$STAGE_SIM_JS" -P "$SOURCE_DIR/tests/golden/compare.cmake") ||
  fail "stage-sim under node does not print the golden traces"
(cd "$WORK/sim" && cmake "-DSTAGE_SIM=node;$STAGE_SIM_JS" "-DEXTRAS=--ghost;$REPLAY;--timer" \
  -P "$SOURCE_DIR/tests/golden/compare.cmake") ||
  fail "stage-sim under node with a ghost and the timer does not print the golden traces"
(cd "$WORK/sim" && "$STAGE_SIM" --replay "$REPLAY" >"$WORK/desktop-trace.txt") || fail "stage-sim failed"
(cd "$WORK/sim" && node "$STAGE_SIM_JS" --replay "$REPLAY" >"$WORK/web-trace.txt") || fail "stage-sim under node failed"
cmp -s "$WORK/desktop-trace.txt" "$WORK/web-trace.txt" ||
  fail "stage-sim under node differs: $(diff "$WORK/desktop-trace.txt" "$WORK/web-trace.txt" | head -5)"
echo "ok: stage-sim under node prints the golden traces and the desktop's trace of the whole game"

# The same run from its link: stage-sim under node reads the text the desktop wrote and traces the
# whole game as the desktop traced its replay.
printf '%s\n' "$BARNSTORM_RUN_LINK" >"$WORK/sim/whole-game.link"
(cd "$WORK/sim" && node "$STAGE_SIM_JS" --replay whole-game.link >"$WORK/web-link-trace.txt") ||
  fail "stage-sim under node failed on the link"
cmp -s "$WORK/desktop-trace.txt" "$WORK/web-link-trace.txt" ||
  fail "stage-sim under node traces the link otherwise: $(diff "$WORK/desktop-trace.txt" "$WORK/web-link-trace.txt" | head -5)"
echo "ok: the whole game's link (${#BARNSTORM_RUN_LINK} letters) traces under node as its replay on the desktop"
