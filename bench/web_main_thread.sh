#!/usr/bin/env bash
# How busy the page keeps the browser's main thread at 60 frames a second (headless Chromium, the
# browser's own count of its tasks), against a bare canvas page putting a 640x480 picture on its
# canvas at each animation frame, the canvas shown where and as large as the game's page shows its
# picture, in rounds of each in turn (tests/web/page_test.js --main-thread).
# Build the page first (scripts/web.sh). Usage: [VIEWPORT=WxH] bench/web_main_thread.sh [BUILD_WEB]
# (VIEWPORT: the page's size, 1280x1024 unless given; 1920x1080 shows the picture at no whole multiple).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
web=$(realpath "${1:-$root/build-web}")
[ -f "$web/index.html" ] || { echo "no $web/index.html: run scripts/web.sh first" >&2; exit 1; }
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
[ -d "$root/tests/web/node_modules/puppeteer-core" ] || (cd "$root/tests/web" && npm ci --no-audit --no-fund >/dev/null)
work=$(mktemp -d)
mkdir -p "$work/site"
cp -r "$web"/. "$work/site/"
cp "$here/replays/cow-whole-game.replay" "$work/site/"
python3 - "$work/site" "$work/port" <<'PY' >"$work/server.log" 2>&1 &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
node "$root/tests/web/page_test.js" "http://127.0.0.1:$(cat "$work/port")" "$work" cow-whole-game.replay --main-thread
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
