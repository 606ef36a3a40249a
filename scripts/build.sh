#!/usr/bin/env bash
# Configures and builds the game, its tools, tests and benchmarks into build/, warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" -DBARNSTORM_WERROR=ON "$@"
cmake --build build -j"$(nproc)"
