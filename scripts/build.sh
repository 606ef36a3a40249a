#!/usr/bin/env bash
# Configures and builds the game, its tools, tests and benchmarks into build/ (the CMake preset
# "release"), warnings as errors.
#   bash scripts/build.sh [-j N] [CMAKE ARGUMENTS...]
# -j N: N jobs at once (default CMAKE_BUILD_PARALLEL_LEVEL, else one a core); BUILD_TYPE=Debug (or
# any CMake build type) builds that instead of Release; other arguments go to CMake's configure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
configure=()
while [ $# -gt 0 ]; do
  case $1 in
  -j) jobs=${2:-}; shift 2 || shift ;;
  -j*) jobs=${1#-j}; shift ;;
  *) configure+=("$1"); shift ;;
  esac
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "build.sh: -j takes a number of jobs, not '$jobs'" >&2; exit 2; }
cmake --preset release -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "${configure[@]}"
cmake --build build -j"$jobs"
