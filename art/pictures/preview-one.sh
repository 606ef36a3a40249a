#!/usr/bin/env bash
# Quick look at one source: art/pictures/preview-one.sh NAME W H MODE [SCALE] -> /tmp/prev/NAME.png
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p /tmp/prev
rsvg-convert -w "$2" -h "$3" "$here/src/$1.svg" -o "/tmp/prev/$1-raw.png"
python3 "$here/tools/bmpify.py" "/tmp/prev/$1-raw.png" "/tmp/prev/$1.bmp" "$4"
/usr/bin/convert "/tmp/prev/$1.bmp" -scale "${5:-800}%" "/tmp/prev/$1.png"
