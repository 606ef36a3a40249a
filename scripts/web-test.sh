#!/usr/bin/env bash
# Builds the web page (scripts/web.sh: the libraries once into the cache outside the clone, then the
# game and stage-sim for node) and tests it in headless Chromium (tests/web/test_web.sh): the page's
# title against the Linux game's (build/barnstorm, built first by scripts/build.sh), the menus, a
# reload, the whole-game replay in the page, and stage-sim under node against the golden traces.
# Prints how long each part took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
bash scripts/web.sh
built=$SECONDS
bash tests/web/test_web.sh "$PWD/build/barnstorm" "$PWD" "$PWD/build/tools/stage-sim"
echo "web: build $((built - started)) s, tests $((SECONDS - built)) s"
