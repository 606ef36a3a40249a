#!/usr/bin/env bash
# Rebuild the game's music from the score sources in this folder:
#   score (python3, writes MIDI) -> fluidsynth -> sox (cut, fold loop tail, level) -> oggenc
# Usage: art/music/build.sh [title] [way] [boss]     (default: all three)
# Needs: python3, fluidsynth, fluid-soundfont-gm, sox, vorbis-tools.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
OUT="${OUT:-$ROOT/data}"
SF2="${SF2:-/usr/share/sounds/sf2/FluidR3_GM.sf2}"
export PYTHONDONTWRITEBYTECODE=1
RATE=44100
QUALITY=4

# target peak level per track in dBFS (chosen so the three sound equally loud)
declare -A PEAK=([title]=-1.0 [way]=-1.0 [boss]=-1.5)

for tool in python3 fluidsynth sox oggenc; do
    command -v "$tool" >/dev/null || { echo "build.sh: missing $tool" >&2; exit 1; }
done
[ -f "$SF2" ] || { echo "build.sh: soundfont $SF2 not found" >&2; exit 1; }

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

tracks=("$@")
[ ${#tracks[@]} -gt 0 ] || tracks=(title way boss)

for name in "${tracks[@]}"; do
    [ -f "$HERE/$name.py" ] || { echo "build.sh: no score $name.py" >&2; exit 1; }
    echo "== $name"
    read -r mode start length fade < <(python3 "$HERE/$name.py" "$TMP/$name.mid")
    fluidsynth -ni -q -F "$TMP/$name.raw.wav" -T wav -O float -r "$RATE" -g 0.6 \
        -o synth.polyphony=512 -o synth.reverb.room-size=0.55 -o synth.reverb.damp=0.3 \
        -o synth.reverb.width=0.8 -o synth.reverb.level=0.7 \
        "$SF2" "$TMP/$name.mid" >/dev/null
    # level the render and tame the loudest hits (same curve for every track)
    sox -R -V1 "$TMP/$name.raw.wav" "$TMP/$name.lev.wav" gain -n -6 compand 0.01,0.25 6:-16,-16,0,-9 0 -20
    mv "$TMP/$name.lev.wav" "$TMP/$name.raw.wav"
    if [ "$mode" = loop ]; then
        # exactly N bars from the first downbeat; whatever rings past the loop
        # point is mixed back over the start, so the end flows into the start
        sox -R -V1 "$TMP/$name.raw.wav" "$TMP/head.wav" trim "${start}s" "${length}s"
        sox -R -V1 "$TMP/$name.raw.wav" "$TMP/tail.wav" trim "$((start + length))s"
        sox -R -V1 -m -v 1 "$TMP/head.wav" -v 1 "$TMP/tail.wav" "$TMP/$name.cut.wav" trim 0 "${length}s"
    else
        sox -R -V1 "$TMP/$name.raw.wav" "$TMP/$name.cut.wav" trim "${start}s" "${length}s" \
            fade t 0 "${length}s" "${fade}s"
    fi
    sox -R -V1 "$TMP/$name.cut.wav" -b 16 "$TMP/$name.wav" gain -n "${PEAK[$name]}" dither -s
    mkdir -p "$OUT"
    oggenc -Q -s 7331 -q "$QUALITY" -o "$OUT/$name.ogg" "$TMP/$name.wav"
    echo "   $(soxi -D "$OUT/$name.ogg") s  $(du -h "$OUT/$name.ogg" | cut -f1)"
done
