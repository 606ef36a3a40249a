#!/usr/bin/env bash
# Rebuild every game picture from the SVG sources in art/pictures/src.
#   data/*.bmp                  24-bit BI_RGB BMPs, magenta (255,0,255) = transparent
#   packaging/icons/hicolor/... PNG icons with real alpha
#   data/icon.bmp               the window icon: the 64x64 icon as a 32-bit BMP with alpha
# Needs: rsvg-convert (librsvg2-bin), python3 (standard library only),
#        fonts-dejavu-core (DejaVu Sans Bold), fonts-ipafont-gothic (IPAGothic).
# Checking by eye: ./preview.sh (needs ImageMagick) writes screen mock-ups to /tmp.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
src="$here/src"
data="$root/data"
icons="$root/packaging/icons/hicolor"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 missing" >&2; exit 1; }

mkdir -p "$data"

# name          source svg              width height  mode (see tools/bmpify.py)
pictures=(
  "back-1            back-1              320 480  opaque"
  "caw               caw                  56  32  sprite"
  "NIWATORI          niwatori             32  32  sprite"
  "blood             blood                56  32  sprite"
  "dog               dog                  96  32  sprite"
  "BOSS              boss                 48 128  sprite"
  "leaf              leaf                 16  12  sprite"
  "KAWARA            kawara               24  16  sprite"
  "bigwood           bigwood              64  14  sprite"
  "stone             stone                14  12  sprite"
  "title             title               500 280  opaque"
  "start             start               160  40  matte=#000000"
  "end               end                 160  40  matte=#000000"
  "choose-icon       choose-icon          32  32  matte=#000000"
  "kubiwa            kubiwa              160 150  matte=#000000"
  "character-select  character-select    420  60  matte=#000000"
  "select-NIWATORI   select-niwatori     150 150  opaque"
  "select-caw        select-caw          150 150  opaque"
  "flame             flame               166 166  sprite"
  "CAW-flame         caw-flame           270 190  opaque"
  "NIWATORI-flame    niwatori-flame      270 190  opaque"
  "CAW-inst          caw-inst            200  90  matte=#2a2018:24"
  "NIWATORI-inst     niwatori-inst       200  90  matte=#2a2018:24"
  "USHI_BU           ushi-bu             180 140  matte=#000000"
  "NIWATORI_BU       niwatori-bu         180 140  matte=#000000"
  "ending            ending              500 300  opaque"
)

for entry in "${pictures[@]}"; do
  read -r name svg w h mode <<<"$entry"
  rsvg-convert -w "$w" -h "$h" "$src/$svg.svg" -o "$tmp/$name.png"
  python3 "$here/tools/bmpify.py" "$tmp/$name.png" "$data/$name.bmp" "$mode"
done

# Desktop icons: a pared-down drawing for the tiny sizes, the full one above.
for size in 16 32 48 64 128 256; do
  dir="$icons/${size}x${size}/apps"
  mkdir -p "$dir"
  if [ "$size" -le 32 ]; then svg=icon-small; else svg=icon; fi
  rsvg-convert -w "$size" -h "$size" "$src/$svg.svg" -o "$dir/barnstorm.png"
done

# The window icon the game sets itself, with its alpha, in a form SDL reads without an image library.
python3 "$here/tools/iconbmp.py" "$icons/64x64/apps/barnstorm.png" "$data/icon.bmp"

echo "pictures rebuilt into $data and $icons"
