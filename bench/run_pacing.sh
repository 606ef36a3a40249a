#!/usr/bin/env bash
# Measures the kit's frame pacing in a real window under a private Xvfb.
# Usage: bench/run_pacing.sh PACING-BINARY [frames]
set -euo pipefail
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
cd "$(mktemp -d)" # the kit writes Log.txt where it runs
exec "$here/with_xvfb.sh" "$binary" "${2:-600}"
