#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and scene tests on the headless platform, real-window
# tests under Xvfb, and the asset check.
# Then all of them again built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
# Then the web build (build-web/) in headless Chromium, against the desktop's title and traces.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
cd ..
bash scripts/sanitize.sh
bash scripts/web.sh
bash tests/web/test_web.sh "$PWD/build/barnstorm" "$PWD" "$PWD/build/tools/stage-sim"
