#!/usr/bin/env bash
# Rebuild the game's sound effects from effects.py:
#   effects.py (python3, writes WAV) -> sox (a small room, cut, fade) -> level -> oggenc
# Usage: art/sfx/build.sh [NAME ...]     (default: every effect; names as in effects.py: jump-cow, ...)
# Needs: python3, sox, vorbis-tools, ffmpeg.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
OUT="${OUT:-$ROOT/data/sfx}"
export PYTHONDONTWRITEBYTECODE=1
# highest sample peak allowed after levelling (dBFS): an effect adds to music that peaks near 0 dBFS,
# so it keeps clear of full scale
CEILING=-3
# Vorbis quality: short mono sounds, a few kilobytes each at this quality
QUALITY=4

for tool in python3 sox oggenc ffmpeg; do
    command -v "$tool" >/dev/null || { echo "build.sh: missing $tool" >&2; exit 1; }
done

TMP="$(mktemp -d)"
# KEEP_TMP=1 keeps the intermediate WAVs for a look
if [ -n "${KEEP_TMP:-}" ]; then
    echo "build.sh: keeping $TMP"
else
    trap 'rm -rf "$TMP"' EXIT
fi

mkdir -p "$OUT"
python3 "$HERE/effects.py" "$TMP" "$@" > "$TMP/list"
while read -r name reverb loudness; do
    dry="$TMP/$name.wav"
    wet="$TMP/$name.wet.wav"
    # a small room: the tail rings on for up to 0.4 s, then whatever is left below -60 dB is cut and
    # the end faded to zero over 20 ms, so an effect ends in silence
    if [ "$reverb" -gt 0 ]; then
        sox -R -V1 "$dry" "$wet" pad 0 0.4 reverb "$reverb" 60 30 100 0 -6
    else
        cp "$dry" "$wet"
    fi
    sox -R -V1 "$wet" "$TMP/$name.trim.wav" reverse silence 1 1s -60d reverse
    # 6 ms of silence first: the encoder smears a sharp attack a little ahead of itself (pre-echo),
    # and without room for that the first sample would not be silent, a click wherever it starts
    sox -R -V1 "$TMP/$name.trim.wav" "$TMP/$name.cut.wav" pad 0.006 0 fade h 0 -0 0.02
    measured=$(python3 "$HERE/measure.py" momentary "$TMP/$name.cut.wav")
    gain=$(awk -v t="$loudness" -v m="$measured" 'BEGIN { printf "%.2f", t - m }')
    peak=$(sox -R -V1 "$TMP/$name.cut.wav" -n gain "$gain" stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
    awk -v p="$peak" -v c="$CEILING" 'BEGIN { exit !(p <= c) }' || {
        echo "build.sh: $name peaks at $peak dBFS at $loudness LUFS (ceiling $CEILING): lower its loudness" >&2
        exit 1
    }
    sox -R -V1 "$TMP/$name.cut.wav" -b 16 "$TMP/$name.16.wav" gain "$gain" dither -s -a
    oggenc -Q -s 7331 -q "$QUALITY" -o "$OUT/$name.ogg" "$TMP/$name.16.wav"
    printf '   %-13s %5.2f s %6s  %6.1f LUFS loudest (gain %s dB, peak %s dBFS)\n' "$name" \
        "$(soxi -D "$OUT/$name.ogg")" "$(du -h "$OUT/$name.ogg" | cut -f1)" "$loudness" "$gain" "$peak"
done < "$TMP/list"
