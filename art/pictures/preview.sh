#!/usr/bin/env bash
# Mock-ups of the game's screens from the built pictures, for checking by eye.
# Writes PNGs to ${1:-/tmp/barnstorm-preview}; nothing here goes into data/.
# Needs the real ImageMagick at /usr/bin/convert.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
d="$here/../../data"
out="${1:-/tmp/barnstorm-preview}"
mkdir -p "$out"
IM=/usr/bin/convert
key() { $IM "$d/$1" -transparent '#ff00ff' "$out/k-$1.png"; echo "$out/k-$1.png"; }

# --- stage: background tiled twice, the cast at their drawing points -------
$IM "$d/back-1.bmp" "$d/back-1.bmp" +append \
  \( "$(key caw.bmp)" \) -geometry +272+284 -composite \
  \( "$(key NIWATORI.bmp)" \) -geometry +134+284 -composite \
  \( "$out/k-NIWATORI.bmp.png" -flop \) -geometry +60+254 -composite \
  \( "$(key dog.bmp)" -crop 32x32+0+0 +repage -flop \) -geometry +484+284 -composite \
  \( "$(key BOSS.bmp)" -flop \) -geometry +566+236 -composite \
  \( "$(key blood.bmp)" \) -geometry +372+284 -composite \
  \( "$(key leaf.bmp)" \) -geometry +192+144 -composite \
  \( "$(key KAWARA.bmp)" \) -geometry +368+112 -composite \
  \( "$(key bigwood.bmp)" \) -geometry +88+213 -composite \
  \( "$(key stone.bmp)" \) -geometry +443+194 -composite \
  -fill '#ff2020' -draw 'rectangle 10,10 20,20 rectangle 26,10 36,20 rectangle 42,10 52,20' \
  -font DejaVu-Sans-Bold -pointsize 20 -fill white -annotate +570+28 '42' \
  -font IPAGothic -pointsize 16 -fill white \
  -annotate +40+380 '嵐がくる！ 牧場から にげだせ！' -annotate +40+410 'The storm is coming. Run for it!' \
  "$out/stage.png"

# --- title screen -----------------------------------------------------------
$IM -size 640x480 xc:black \
  "$d/title.bmp" -geometry +70+60 -composite \
  "$(key start.bmp)" -geometry +240+350 -composite \
  "$(key end.bmp)" -geometry +240+400 -composite \
  "$(key choose-icon.bmp)" -geometry +200+350 -composite \
  "$(key kubiwa.bmp)" -geometry +430+300 -composite \
  "$out/title.png"

# --- character select (cow chosen, then hen chosen) ------------------------
for who in caw NIWATORI; do
  if [ $who = caw ]; then fx=467; panel=CAW; bu=USHI_BU; else fx=7; panel=NIWATORI; bu=NIWATORI_BU; fi
  $IM -size 640x480 xc:black \
    "$(key character-select.bmp)" -geometry +110+45 -composite \
    "$d/select-NIWATORI.bmp" -geometry +15+100 -composite \
    "$d/select-caw.bmp" -geometry +475+100 -composite \
    "$(key flame.bmp)" -geometry +$fx+92 -composite \
    "$d/$panel-flame.bmp" -geometry +5+255 -composite \
    "$(key $panel-inst.bmp)" -geometry +65+350 -composite \
    "$(key $bu.bmp)" -geometry +440+330 -composite \
    "$out/select-$who.png"
done

# --- ending over the last stage frame --------------------------------------
$IM "$out/stage.png" "$d/ending.bmp" -geometry +70+60 -composite "$out/ending.png"

# --- contact sheets, magenta left visible -----------------------------------
MONT=/usr/bin/montage
( cd "$d" && $MONT -label '%f' caw.bmp NIWATORI.bmp blood.bmp dog.bmp BOSS.bmp leaf.bmp KAWARA.bmp \
    bigwood.bmp stone.bmp choose-icon.bmp -filter point -resize 400% -tile 5x -geometry '+10+10' \
    -background '#303030' -fill white -pointsize 14 "$out/contact-sprites.png" )
( cd "$d" && $MONT -label '%f' start.bmp end.bmp kubiwa.bmp character-select.bmp flame.bmp \
    select-NIWATORI.bmp select-caw.bmp CAW-flame.bmp NIWATORI-flame.bmp CAW-inst.bmp NIWATORI-inst.bmp \
    USHI_BU.bmp NIWATORI_BU.bmp -tile 5x -geometry '+8+8' -background '#303030' -fill white "$out/contact-menus.png" )
( cd "$d" && $MONT -label '%f' back-1.bmp title.bmp ending.bmp -tile 3x -geometry '+8+8' \
    -background '#303030' -fill white "$out/contact-big.png" )
# 16-bit look: drop to 5 bits a channel and compare by eye with the originals
$IM "$d/title.bmp" "$d/back-1.bmp" -gravity north -background '#303030' +append \
  \( +clone -depth 5 \) -append "$out/depth5.png"

# --- icons on light and dark ---------------------------------------------------
ic="$here/../../packaging/icons/hicolor"
for bg in '#f0f0f0' '#202020'; do
  $MONT $(for s in 16 32 48 64 128 256; do echo "$ic/${s}x${s}/apps/barnstorm.png"; done) \
    -tile 6x1 -geometry '+6+6' -gravity south -background "$bg" "$out/icons-${bg#\#}.png"
done
$IM "$out/icons-f0f0f0.png" "$out/icons-202020.png" -append "$out/icons.png"
rm -f "$out"/icons-*.png "$out"/k-*.png

# --- 16-bit colour check: every opaque pixel already sits on RGB565 ----------
python3 - "$d" <<'PY'
import os, struct, sys
d = sys.argv[1]
bad = 0
for name in sorted(os.listdir(d)):
    if not name.endswith('.bmp'):
        continue
    b = open(os.path.join(d, name), 'rb').read()
    off, = struct.unpack_from('<I', b, 10)
    hsz, w, h, planes, bpp, comp = struct.unpack_from('<IiiHHI', b, 14)
    stride = (w * 3 + 3) & ~3
    n565 = near = 0
    for y in range(abs(h)):
        row = b[off + y * stride: off + y * stride + w * 3]
        for x in range(w):
            bl, g, r = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if (r, g, bl) == (255, 0, 255):
                continue
            if abs(r - 255) <= 8 and g <= 8 and abs(bl - 255) <= 8:
                near += 1
            if ((r >> 3) << 3 | r >> 5) != r or ((g >> 2) << 2 | g >> 6) != g or ((bl >> 3) << 3 | bl >> 5) != bl:
                n565 += 1
    ok = hsz == 40 and bpp == 24 and comp == 0 and near == 0
    bad += not ok
    print('%-22s %4dx%-4d %s%s' % (name, w, abs(h), 'ok' if ok else 'BAD',
          '' if n565 == 0 else '  (%d px off RGB565)' % n565))
sys.exit(1 if bad else 0)
PY
echo "mock-ups in $out"
