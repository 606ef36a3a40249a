#!/usr/bin/env bash
# Rebuild the game's music from the score sources in this folder:
#   score (python3, writes MIDI) -> fluidsynth -> sox (cut, fold loop tail or fade, level) -> oggenc
# Usage: art/music/build.sh [title] [way] [boss]     (default: all three)
# Needs: python3, fluidsynth, fluid-soundfont-gm, sox, vorbis-tools, ffmpeg.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
OUT="${OUT:-$ROOT/data}"
SF2="${SF2:-/usr/share/sounds/sf2/FluidR3_GM.sf2}"
export PYTHONDONTWRITEBYTECODE=1
RATE=44100

# Loudness of each track as the game plays it (EBU R128 integrated, LUFS): the chase loudest, the
# run (with its quieter stretches) a little below it, the title 3 LU calmer than the chase.
declare -A LOUDNESS=([title]=-16.5 [way]=-14.5 [boss]=-13.5)
# Vorbis quality per track: the three files together stay under 3.8 MB (the web build's budget),
# the run's six and a half minutes taking most of it.
declare -A QUALITY=([title]=1 [way]=0 [boss]=1)
# highest sample peak allowed after levelling (dBFS)
CEILING=-0.5

for tool in python3 fluidsynth sox oggenc ffmpeg; do
    command -v "$tool" >/dev/null || { echo "build.sh: missing $tool" >&2; exit 1; }
done
[ -f "$SF2" ] || { echo "build.sh: soundfont $SF2 not found" >&2; exit 1; }

TMP="$(mktemp -d)"
# KEEP_TMP=1 keeps the intermediate files (render, cuts, levelled WAV) for a look
if [ -n "${KEEP_TMP:-}" ]; then
    echo "build.sh: keeping $TMP"
else
    trap 'rm -rf "$TMP"' EXIT
fi

tracks=("$@")
[ ${#tracks[@]} -gt 0 ] || tracks=(title way boss)

for name in "${tracks[@]}"; do
    [ -f "$HERE/$name.py" ] || { echo "build.sh: no score $name.py" >&2; exit 1; }
    echo "== $name"
    read -r mode start length fade < <(python3 "$HERE/$name.py" "$TMP/$name.mid")
    synth=(-r "$RATE" -g 0.6 -o synth.polyphony=512 -o synth.reverb.room-size=0.55 -o synth.reverb.damp=0.3
           -o synth.reverb.width=0.8 -o synth.reverb.level=0.7)
    # MUSIC_CACHE=DIR keeps each render by what went into it, for trying levels and cuts quickly
    render="${MUSIC_CACHE:+$MUSIC_CACHE/$( (cat "$TMP/$name.mid"; echo "${synth[*]}" "$SF2") | sha256sum | cut -c1-16).wav}"
    if [ -n "$render" ] && [ -f "$render" ]; then
        cp "$render" "$TMP/$name.raw.wav"
    else
        fluidsynth -ni -q -F "$TMP/$name.raw.wav" -T wav -O float "${synth[@]}" "$SF2" "$TMP/$name.mid" >/dev/null
        # level the render and tame the loudest hits (same curve for every track)
        sox -R -V1 "$TMP/$name.raw.wav" "$TMP/$name.lev.wav" gain -n -6 compand 0.01,0.25 6:-16,-16,0,-9 0 -20
        mv "$TMP/$name.lev.wav" "$TMP/$name.raw.wav"
        [ -z "$render" ] || { mkdir -p "$MUSIC_CACHE" && cp "$TMP/$name.raw.wav" "$render"; }
    fi
    if [ "$mode" = loop ] && [ "$fade" = 0 ]; then
        # exactly N bars from the first downbeat; whatever rings past the loop
        # point is mixed back over the start, and whatever of the first downbeat
        # sounds before the cut (the synth's attacks start a little early) is
        # mixed in at the end, so the end flows into the start as the render
        # flows from bar N into bar N+1
        sox -R -V1 "$TMP/$name.raw.wav" "$TMP/head.wav" trim "${start}s" "${length}s"
        sox -R -V1 "$TMP/$name.raw.wav" "$TMP/tail.wav" trim "$((start + length))s"
        sox -R -V1 "$TMP/$name.raw.wav" "$TMP/pre.wav" trim 0 "${start}s" pad "$((length - start))s" 0
        sox -R -V1 -m -v 1 "$TMP/head.wav" -v 1 "$TMP/tail.wav" -v 1 "$TMP/pre.wav" "$TMP/$name.cut.wav" \
            trim 0 "${length}s"
    else
        # a piece that ends (or a loop that sinks into silence before its end): cut
        # from the first downbeat, faded in over 5 ms so the first sample is zero,
        # faded out to zero at the end
        sox -R -V1 "$TMP/$name.raw.wav" "$TMP/$name.cut.wav" trim "${start}s" "${length}s" \
            fade h 220s "${length}s" "${fade}s"
    fi
    # level to the track's loudness, measured as the ear does (ffmpeg's EBU R128 meter)
    # (the running value at the last 100 ms block: ffmpeg 5.1 prints its summary alone as 0.0)
    measured=$(ffmpeg -nostats -hide_banner -i "$TMP/$name.cut.wav" -af ebur128 -f null - 2>&1 |
        sed -n 's/.*TARGET.* I: *\(-\{0,1\}[0-9.]*\) LUFS.*/\1/p' | tail -1)
    gain=$(awk -v t="${LOUDNESS[$name]}" -v m="$measured" 'BEGIN { printf "%.2f", t - m }')
    peak=$(sox -R -V1 "$TMP/$name.cut.wav" -n gain "$gain" stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
    awk -v p="$peak" -v c="$CEILING" 'BEGIN { exit !(p <= c) }' || {
        echo "build.sh: $name peaks at $peak dBFS at ${LOUDNESS[$name]} LUFS (ceiling $CEILING): lower its loudness or tame its peaks" >&2
        exit 1
    }
    # dither only where there is sound: silence stays digital zero
    sox -R -V1 "$TMP/$name.cut.wav" -b 16 "$TMP/$name.wav" gain "$gain" dither -s -a
    mkdir -p "$OUT"
    oggenc -Q -s 7331 -q "${QUALITY[$name]}" -o "$OUT/$name.ogg" "$TMP/$name.wav"
    echo "   $(soxi -D "$OUT/$name.ogg") s  $(du -h "$OUT/$name.ogg" | cut -f1)  ${LOUDNESS[$name]} LUFS (gain $gain dB, peak $peak dBFS)"
done
