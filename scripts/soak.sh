#!/usr/bin/env bash
# The soak: a million frames (or the number given) of headless stage play, game after game with both
# animals and generated input, sampling the resident memory every 100 000 frames; fails if it grows
# after the warm-up. Builds the soak tool (Release) into build-soak/.
#   bash scripts/soak.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset soak >/dev/null
cmake --build --preset soak -j"$(nproc)"
cd build-soak/testrun # data/ links to the game's pictures here
# One malloc arena, as in CTest (see tests/reliability/CMakeLists.txt).
MALLOC_ARENA_MAX=1 exec ../tests/reliability/soak --frames "${1:-1000000}" --sample-every 100000
