#!/usr/bin/env python3
"""Measures the music as the game plays it.

  measure.py files [data/title.ogg ...]   each track decoded as the game decodes it (libvorbis)
  measure.py capture OUT.raw              what the game played, written by SDL's disk audio
                                          driver (SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=OUT.raw:
                                          16-bit stereo at 44.1 kHz)

For each track: length, size, loudness (EBU R128 integrated, ffmpeg's ebur128 meter) of the whole and
of its first 4 s, the sample peak, the first and last samples, how bright and busy it is (energy
above 2 kHz, onsets a second), for a piece that plays once its loudness 15 s by 15 s, and for a
loop the seam: the step from
its last sample to its first against the largest step within 1024 samples either side (a click is a
step far above its neighbours'). In a capture the tracks are found by their own samples; reported are
where each starts, the loudness either side of the chase's restart, and how the output ends.

Needs python3, ffmpeg, sox and oggdec (vorbis-tools).
"""
import array
import math
import os
import re
import subprocess
import sys

RATE = 44100
LOOPS = ("title.ogg", "boss.ogg")


def decode(path):
    raw = subprocess.run(["oggdec", "-Q", "-R", "-o", "-", path], check=True, capture_output=True).stdout
    samples = array.array("h")
    samples.frombytes(raw)
    if sys.byteorder == "big":
        samples.byteswap()
    return raw, samples


def loudness(raw, start=None, length=None):
    """Integrated loudness in LUFS of s16le stereo bytes (or of a stretch, in seconds)."""
    if start is not None:
        a = int(start * RATE) * 4
        raw = raw[max(0, a):a + int(length * RATE) * 4]
    # the meter's running value at the last 100 ms block (ffmpeg 5.1 prints its summary as 0.0
    # when asked for the summary alone)
    out = subprocess.run(["ffmpeg", "-nostats", "-hide_banner", "-f", "s16le", "-ar", str(RATE), "-ac", "2",
                          "-i", "-", "-af", "ebur128", "-f", "null", "-"],
                         input=raw, capture_output=True).stderr.decode()
    found = re.findall(r"TARGET.*\sI:\s+(-?[0-9.]+|-inf) LUFS", out)
    return float(found[-1]) if found else float("nan")


def steps(samples, first, last):
    """Largest step between neighbouring samples of one channel pair, frames first..last."""
    worst = 0
    for c in (0, 1):
        for i in range(max(1, first), min(last, len(samples) // 2)):
            worst = max(worst, abs(samples[i * 2 + c] - samples[(i - 1) * 2 + c]))
    return worst


def character(path):
    """How bright and how busy a track is: its energy above 2 kHz against the whole (dB), and its
    onsets a second (10 ms frames of the band above 200 Hz rising 4 dB over the three before,
    within 40 dB of the loudest, at least 60 ms apart)."""
    def rms(extra):
        out = subprocess.run(["sox", path, "-n", "remix", "-"] + extra + ["stats"], capture_output=True,
                             text=True).stderr
        return float([line for line in out.splitlines() if line.startswith("RMS lev dB")][0].split()[3])
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", "-r", "11025", "-",
                          "sinc", "200"], capture_output=True).stdout
    s = array.array("h")
    s.frombytes(raw)
    hop = 110
    env = [10 * math.log10(1e-9 + sum(x * x for x in s[i:i + hop]) / hop) for i in range(0, len(s) - hop, hop)]
    loudest = max(env)
    onsets, last = 0, -100
    for i in range(3, len(env)):
        if env[i] - sum(env[i - 3:i]) / 3 > 4 and env[i] > loudest - 40 and i - last > 5:
            onsets, last = onsets + 1, i
    return rms([]) - rms(["sinc", "2k"]), onsets / (len(s) / 11025)


def files(paths):
    total = 0
    for path in paths:
        raw, s = decode(path)
        frames = len(s) // 2
        size = os.path.getsize(path)
        total += size
        peak = max(max(s), -min(s))
        print("%s: %.1f s, %d bytes (%.1f kbit/s)" % (path, frames / RATE, size, size * 8 / 1000 / (frames / RATE)))
        print("  loudness %.1f LUFS, first 4 s %.1f LUFS; sample peak %.1f dBFS" % (
            loudness(raw), loudness(raw, 0, 4), 20 * math.log10(max(peak, 1) / 32768)))
        print("  first sample (%d, %d), last sample (%d, %d)" % (s[0], s[1], s[-2], s[-1]))
        print("  energy above 2 kHz %.1f dB below the whole; %.2f onsets a second" % character(path))
        if os.path.basename(path) not in LOOPS:
            blocks = ["%d-%d s %.1f" % (t, t + 15, loudness(raw, t, 15)) for t in range(0, int(frames / RATE), 15)]
            print("  loudness by 15 s (LUFS): " + ", ".join(blocks))
        if os.path.basename(path) in LOOPS:
            seam = max(abs(s[-2] - s[0]), abs(s[-1] - s[1]))
            around = max(steps(s, frames - 1024, frames), steps(s, 1, 1024))
            print("  loop seam: step %d from the last sample to the first; largest step within 1024 samples "
                  "either side %d" % (seam, around))
            print("  loudness at the loop's restart: last 4 s %.1f LUFS, first 4 s %.1f LUFS" % (
                loudness(raw, frames / RATE - 4, 4), loudness(raw, 0, 4)))
    print("all: %d bytes (%.2f MB)" % (total, total / 1e6))


def find(raw, track, at_seconds):
    """Where (in seconds) the track's 0.1 s from at_seconds on first occurs in the capture, minus
    at_seconds: the moment the track started playing."""
    a = int(at_seconds * RATE) * 4
    where = raw.find(track[a:a + RATE // 10 * 4])
    return None if where < 0 else where / 4 / RATE - at_seconds


def capture(path, data):
    raw = open(path, "rb").read()
    s = array.array("h")
    s.frombytes(raw)
    frames = len(s) // 2
    print("%s: %.1f s" % (path, frames / RATE))
    first = next((i for i in range(len(s)) if s[i] != 0), None)
    if first is not None:
        print("  first sound at %.3f s: the output steps from 0 to %d" % (first // 2 / RATE, s[first]))
    for name in ("title.ogg", "way.ogg", "boss.ogg"):
        track_raw, track = decode(os.path.join(data, name))
        start = find(raw, track_raw, 1.0)
        if start is None:
            print("  %s: not heard" % name)
            continue
        length = len(track) // 2 / RATE
        print("  %s starts at %.3f s (%.1f s long)" % (name, start, length))
        if name == "boss.ogg" and start + length + 4 < frames / RATE:
            at = start + length
            print("  the chase restarts at %.1f s: 4 s before %.1f LUFS, 4 s after %.1f LUFS, "
                  "the whole loop %.1f LUFS" % (at, loudness(raw, at - 4, 4), loudness(raw, at, 4),
                                                loudness(track_raw)))
    last = max((i for i in range(len(s) - 1, -1, -1) if s[i] != 0), default=None)
    if last is not None:
        tail = frames - last // 2 - 1
        print("  the output ends: last sound at %.3f s (%d, %d at the last non-silent frame), then %d silent "
              "frames; last frame (%d, %d)" % (last // 2 / RATE, s[last // 2 * 2], s[last // 2 * 2 + 1], tail,
                                               s[-2], s[-1]))
        end = last // 2 + 1
        print("  the 256 frames before that: largest sample %d; the 256 before those: %d" % (
            max(abs(v) for v in s[(end - 256) * 2:end * 2]), max(abs(v) for v in s[(end - 512) * 2:(end - 256) * 2])))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.environ.get("MUSIC_DATA", os.path.join(here, "..", "..", "data"))
    if len(sys.argv) >= 2 and sys.argv[1] == "files":
        files(sys.argv[2:] or [os.path.join(data, n) for n in ("title.ogg", "way.ogg", "boss.ogg")])
    elif len(sys.argv) == 3 and sys.argv[1] == "capture":
        capture(sys.argv[2], data)
    else:
        sys.exit(__doc__)
