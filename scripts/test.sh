#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and scene tests on the headless platform, real-window
# tests under Xvfb, and the asset check.
# Then the Windows build, cross-built with MinGW-w64 and tested under Wine (build-windows/), the web
# build tested in headless Chromium (build-web/), and all of the Linux tests again built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
ctest --preset release -j"$(nproc)"
bash scripts/windows-test.sh
bash scripts/web-test.sh
bash scripts/sanitize.sh
