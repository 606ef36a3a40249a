#!/usr/bin/env python3
"""Finds the sound effects in what the game played, against a capture of the same game without them.

  capture.py compare MUSIC.raw OTHER.raw   whether OTHER plays the music sample for sample as MUSIC does
  capture.py effects MUSIC.raw WITH.raw [TRACE]
                                           every effect in WITH, where it starts (seconds and frames
                                           from the run's music) and which file it is; with TRACE
                                           (stage-sim --replay of the same replay), each is set beside
                                           the frame where its event shows in the trace

Both are what SDL's disk audio driver wrote while the game played the same replay (16-bit stereo at
44.1 kHz; art/music/README.md shows how), MUSIC with the effects off. The disk driver writes at its
own pace, so each capture starts its tracks a few milliseconds apart from the other's: the captures
are compared track by track, each aligned by where the track's own samples begin in it. A change of
track mixes the old one's last 256 frames beneath the new one's first, in whichever of the device's
buffers the change fell, so those frames are left out of the comparison.

An effect is found where WITH less MUSIC stops being silent; it is named by the file whose decoded
samples match that stretch best (normalised correlation), and its frame is its time from the start of
the run's music times 60 (the stage's frames, plus the 10 retraces each mode waits at its start).
The disk driver's clock and the game's frame clock run a little apart (it sleeps whole milliseconds
per buffer), so with a trace the two are matched by a straight line through the events, and each
effect is given with how many frames it lies from its event on that line.

Needs python3 with numpy (Debian's python3-numpy), sox and oggdec.
"""
import os
import subprocess
import sys

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "music"))
import measure as music  # noqa: E402

RATE = music.RATE
FADE = 256
TRACKS = ("title.ogg", "way.ogg", "boss.ogg")


def load(path):
    return numpy.fromfile(path, dtype="<i2").reshape(-1, 2).astype(numpy.int32)


def starts(raw_bytes, data):
    """Where each track starts in a capture, in frames (None where it is not heard)."""
    found = {}
    for name in TRACKS:
        track_raw, _ = music.decode(os.path.join(data, name))
        at = music.find(raw_bytes, track_raw, 1.0)
        found[name] = None if at is None else int(round(at * RATE))
    return found


def segments(a_bytes, b_bytes, data):
    """(name, start in a, start in b, length) for each track heard in both, in order."""
    sa, sb = starts(a_bytes, data), starts(b_bytes, data)
    heard = [n for n in TRACKS if sa[n] is not None and sb[n] is not None]
    heard.sort(key=lambda n: sa[n])
    out = []
    for i, name in enumerate(heard):
        end_a = sa[heard[i + 1]] if i + 1 < len(heard) else len(a_bytes) // 4
        end_b = sb[heard[i + 1]] if i + 1 < len(heard) else len(b_bytes) // 4
        out.append((name, sa[name], sb[name], min(end_a - sa[name], end_b - sb[name])))
    return out


def compare(a_path, b_path, data):
    a_bytes, b_bytes = open(a_path, "rb").read(), open(b_path, "rb").read()
    a, b = load(a_path), load(b_path)
    same = True
    segs = segments(a_bytes, b_bytes, data)
    for k, (name, at_a, at_b, length) in enumerate(segs):
        if k == len(segs) - 1 and len(a) - at_a != len(b) - at_b:
            # The game quit at a moment of the wall clock's (the disk driver writes in time), so the
            # quit's ramp falls elsewhere in the last track: up to the earlier one, they must agree.
            tail = FADE + 2048
            print("%s: the captures end %.3f s apart: the last %d frames before the earlier end "
                  "(the quit's ramp and the device's last buffer) are left out" % (
                      name, abs((len(a) - at_a) - (len(b) - at_b)) / RATE, tail))
            length -= tail
        # the change into this track mixes the last one's fade, placed by the buffer it fell in
        x = a[at_a + FADE:at_a + length]
        y = b[at_b + FADE:at_b + length]
        differ = numpy.nonzero(numpy.any(x != y, axis=1))[0]
        print("%s: %.3f s in %s, %.3f s in %s, %.1f s compared: %s" % (
            name, at_a / RATE, os.path.basename(a_path), at_b / RATE, os.path.basename(b_path), len(x) / RATE,
            "sample for sample the same" if len(differ) == 0 else "%d frames differ, the first %.3f s into it"
            % (len(differ), (differ[0] + FADE) / RATE)))
        same = same and len(differ) == 0
    return same


def decoded_effects(data):
    sfx = os.path.join(data, "sfx")
    out = {}
    for name in sorted(os.listdir(sfx)):
        if name.endswith(".ogg"):
            raw = subprocess.run(["oggdec", "-Q", "-R", "-o", "-", os.path.join(sfx, name)], check=True,
                                 capture_output=True).stdout
            out[name[:-4]] = numpy.frombuffer(raw, dtype="<i2").astype(numpy.float64)
    return out


def effects(music_path, with_path, data):
    a_bytes, b_bytes = open(music_path, "rb").read(), open(with_path, "rb").read()
    a, b = load(music_path), load(with_path)
    sounds = decoded_effects(data)
    segs = segments(a_bytes, b_bytes, data)
    run_start = next((at_b for name, _, at_b, _ in segs if name == "way.ogg"), 0)
    found = []
    for name, at_a, at_b, length in segs:
        residual = (b[at_b + FADE:at_b + length] - a[at_a + FADE:at_a + length])[:, 0].astype(numpy.float64)
        loud = numpy.abs(residual) > 8
        i = 0
        while i < len(residual):
            if not loud[i]:
                i += 1
                continue
            onset = i
            # the effect runs on until 50 ms pass without a sound
            quiet = 0
            while i < len(residual) and quiet < RATE // 20:
                quiet = 0 if loud[i] else quiet + 1
                i += 1
            piece = residual[onset:i]
            best, score = None, 0.0
            for effect, samples in sounds.items():
                n = min(len(piece), len(samples))
                # an effect's first loud sample can come a little after its file's first sample
                lead = int(numpy.argmax(numpy.abs(samples) > 8))
                ref = samples[lead:lead + n]
                got = piece[:len(ref)]
                denominator = numpy.sqrt(numpy.dot(ref, ref) * numpy.dot(got, got))
                value = numpy.dot(ref, got) / denominator if denominator > 0 else 0.0
                if value > score:
                    best, score, at = effect, value, onset - lead
            at_frames = at_b + FADE + at - run_start
            found.append((at_frames, best, score, name))
    print("%d effects heard (time and frame from the start of the run's music):" % len(found))
    for at_frames, effect, score, track in found:
        print("  %8.3f s  frame %6.1f  %-13s (match %.2f, over %s)" % (
            at_frames / RATE, at_frames * 60.0 / RATE, effect, score, track))
    return found


# What each effect's event looks like in a trace line's change from the one before.
EVENT_OF = {"hit-tile": "blow", "hit-wood": "blow", "hit-stone": "blow", "hit-dog": "blow", "bark": "bark",
            "goal": "goal", "victory": "victory", "death": "death", "jump-cow": "jump", "jump-chicken": "jump",
            "land": "landing"}


def events(trace_path):
    """(frame on the game's clock, event) for what a stage-sim trace shows."""
    lines = [line.split() for line in open(trace_path) if line.startswith("F ")]
    out, mode, modes, prev = [], None, 0, None
    for f in lines:
        frame, m = int(f[1]), int(f[2])
        if m != mode:
            if mode == 1 and m == 2:
                out.append((frame + modes * 10, "goal"))  # the goal's own frame, unpresented, before the wait
            modes, mode = modes + 1, m
        t = frame + modes * 10
        if prev and prev[2] == f[2]:
            run = m in (1, 3)
            if int(f[13]) == 119:
                out.append((t, "blow"))
            if prev[19] != "-" and f[19] != "-" and float(prev[19]) == 0 and float(f[19]) > 0:
                out.append((t, "bark"))
            if run and int(f[8]) < int(prev[8]):
                out.append((t, "jump"))
            if run and float(prev[4]) > 0 and float(f[4]) == 0:
                out.append((t, "landing"))
            if int(f[14]) == 1 and int(prev[14]) == 0:
                out.append((t, "death"))
        prev = f
    if lines and int(lines[-1][2]) == 3 and int(lines[-1][14]) == 0:
        out.append((int(lines[-1][1]) + modes * 10, "victory"))
    return out


def beside_trace(found, trace_path):
    expected = events(trace_path)
    heard = [(at * 60.0 / RATE, effect) for at, effect, _, _ in found if effect in EVENT_OF]
    # the line through the first and last events heard, each matched to its nearest of its kind
    def nearest(frame, kind, scale=1.0, offset=0.0):
        options = [t for t, e in expected if e == kind]
        return min(options, key=lambda t: abs(t * scale + offset - frame)) if options else None
    (f0, e0), (f1, e1) = heard[0], heard[-1]
    t0, t1 = nearest(f0, EVENT_OF[e0]), nearest(f1, EVENT_OF[e1])
    scale = (f1 - f0) / (t1 - t0) if t1 != t0 else 1.0
    offset = f0 - t0 * scale
    print("the disk driver's clock runs %.4f times the game's; effects against their events:" % scale)
    worst, matched = 0.0, set()
    for frame, effect in heard:
        t = nearest(frame, EVENT_OF[effect], scale, offset)
        off = frame - (t * scale + offset)
        worst = max(worst, abs(off))
        matched.add((t, EVENT_OF[effect]))
        print("  %-13s at frame %6.1f: %s at frame %d, %+.1f frames" % (effect, frame, EVENT_OF[effect], t, off))
    missing = [(t, e) for t, e in expected if (t, e) not in matched]
    print("largest distance from its event: %.1f frames; events of the trace not heard: %s" % (
        worst, ", ".join("%s at %d" % (e, t) for t, e in missing) or "none"))


if __name__ == "__main__":
    data = os.environ.get("MUSIC_DATA", os.path.join(HERE, "..", "..", "data"))
    if len(sys.argv) == 4 and sys.argv[1] == "compare":
        sys.exit(0 if compare(sys.argv[2], sys.argv[3], data) else 1)
    elif len(sys.argv) in (4, 5) and sys.argv[1] == "effects":
        found = effects(sys.argv[2], sys.argv[3], data)
        if len(sys.argv) == 5:
            beside_trace(found, sys.argv[4])
    else:
        sys.exit(__doc__)
