#!/usr/bin/env python3
"""Measures the sound effects against the music, decoded as the game decodes them (libvorbis).

  measure.py files [data/sfx/NAME.ogg ...]   each effect: length, peak, its loudest momentary
                                             loudness, and how far that lies below each track's
  measure.py momentary FILE                  the loudest momentary loudness of one file, in LUFS
                                             (build.sh levels by it)

Loudness is EBU R128's, measured by ffmpeg's ebur128 meter as art/music/measure.py measures the music.
An effect lasts a fraction of a second, far too short for an integrated loudness (whose gate and
400 ms blocks are made for programmes), so an effect is given by its loudest momentary loudness (the
400 ms window's, with 0.4 s of silence on each side so that every window that holds it is measured).
The music is given by that of the track: its integrated loudness and, for the moments an effect
competes with, the median of its momentary loudness. An effect "below the music by N LU" is N LU
under the track's integrated loudness.

Needs python3, ffmpeg, sox and oggdec (vorbis-tools).
"""
import array
import math
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "music"))
import measure as music  # noqa: E402

RATE = music.RATE
# Where each effect plays, and so the track it plays over.
TRACK_OF = {
    "menu-move": "title.ogg", "menu-confirm": "title.ogg",
    "bark": "boss.ogg", "hit-dog": "boss.ogg", "victory": "boss.ogg",
}
DEFAULT_TRACK = "way.ogg"


def meter(args, stdin=None):
    """ffmpeg's ebur128 meter over the input: every momentary value (one per 100 ms) and the
    integrated loudness."""
    out = subprocess.run(["ffmpeg", "-nostats", "-hide_banner"] + args + ["-af", "ebur128", "-f", "null", "-"],
                         input=stdin, capture_output=True).stderr.decode()
    momentary = [float(v) for v in re.findall(r"\sM:\s*(-?[0-9.]+|-inf)", out) if v != "-inf"]
    found = re.findall(r"TARGET.*\sI:\s+(-?[0-9.]+|-inf) LUFS", out)
    return momentary, float(found[-1]) if found else float("nan")


def stereo_bytes(path):
    """A file decoded as the game decodes it, as 16-bit stereo: a mono effect goes to both sides."""
    raw = subprocess.run(["oggdec", "-Q", "-R", "-o", "-", path], check=True, capture_output=True).stdout
    info = subprocess.run(["soxi", "-c", path], capture_output=True, text=True).stdout.strip()
    if info == "1":
        mono = array.array("h")
        mono.frombytes(raw)
        both = array.array("h", [0]) * (2 * len(mono))
        both[0::2] = mono
        both[1::2] = mono
        raw = both.tobytes()
    return raw


def loudest_momentary(raw):
    pad = bytes(int(0.4 * RATE) * 4)
    momentary, _ = meter(["-f", "s16le", "-ar", str(RATE), "-ac", "2", "-i", "-"], pad + raw + pad)
    return max(momentary) if momentary else float("-inf")


def momentary_of_file(path):
    """For build.sh: any file sox reads (the WAV before encoding), mono or stereo."""
    raw = subprocess.run(["sox", "-V1", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "2", "-r", str(RATE),
                          "-"], check=True, capture_output=True).stdout
    return loudest_momentary(raw)


def track_loudness(data, name):
    raw, _ = music.decode(os.path.join(data, name))
    momentary, integrated = meter(["-f", "s16le", "-ar", str(RATE), "-ac", "2", "-i", "-"], raw)
    return integrated, statistics.median(momentary)


def files(paths, data):
    tracks = {name: track_loudness(data, name) for name in ("title.ogg", "way.ogg", "boss.ogg")}
    for name, (integrated, median) in tracks.items():
        print("%s: %.1f LUFS integrated, momentary median %.1f LUFS" % (name, integrated, median))
    print("%-14s %6s %9s %9s  %s" % ("effect", "length", "peak", "loudest", "below the music it plays over"))
    for path in paths:
        name = os.path.splitext(os.path.basename(path))[0]
        raw = stereo_bytes(path)
        s = array.array("h")
        s.frombytes(raw)
        peak = max(max(s), -min(s))
        loud = loudest_momentary(raw)
        track = TRACK_OF.get(name, DEFAULT_TRACK)
        integrated, median = tracks[track]
        print("%-14s %5.2fs %6.1f dB %5.1f LUFS  %4.1f LU below %s (%.1f below its median moment)" % (
            name, len(s) / 2 / RATE, 20 * math.log10(max(peak, 1) / 32768), loud, integrated - loud, track,
            median - loud))


if __name__ == "__main__":
    data = os.environ.get("MUSIC_DATA", os.path.join(HERE, "..", "..", "data"))
    if len(sys.argv) >= 2 and sys.argv[1] == "files":
        sfx = os.path.join(data, "sfx")
        files(sys.argv[2:] or sorted(os.path.join(sfx, n) for n in os.listdir(sfx) if n.endswith(".ogg")), data)
    elif len(sys.argv) == 3 and sys.argv[1] == "momentary":
        print("%.2f" % momentary_of_file(sys.argv[2]))
    else:
        sys.exit(__doc__)
