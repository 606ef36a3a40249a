#!/usr/bin/env bash
# Sets up, builds and starts the game (from the repository root, where data/ lives).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/barnstorm
