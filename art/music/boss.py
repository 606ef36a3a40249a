#!/usr/bin/env python3
"""The sheepdog chase: "Dog at the Heels".

E minor, 168 bpm, 4/4, 32 bars (45.7 s), loops from bar 32 back to bar 1.

The loop opens on the theme with the whole band, so every restart (one in
each 60-second chase) comes back at full strength instead of dropping to a
sparse intro; the ostinato that could have opened it sits in the middle.

  bars  1-8   A  fiddle theme over the full band
  bars  9-16  B  half-time, Phrygian F against E, climbing G - A - B
  bars 17-24  A' the theme doubled by the distortion guitar, banjo rolls
  bars 25-28  D  cello ostinato and chugs under the full kit; the fiddle calls
  bars 29-32  C - B on the dominant, rolls building back into bar 1
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from miditools import Song, bass, pad, banjo, power, main  # noqa: E402

KEY = "Em"
song = Song(bpm=168)


def at(bar, beat=0):
    return (bar - 1) * 4 + beat


fiddle = song.part("fiddle", 0, 110, volume=114, pan=54, reverb=40)
banjo_ = song.part("banjo", 1, 105, volume=96, pan=90, reverb=30)
dist = song.part("distortion", 2, 30, volume=74, pan=96, reverb=34, human=(4, 5))
chug = song.part("chug", 3, 28, volume=84, pan=30, reverb=20, human=(3, 5))
bass_ = song.part("bass", 4, 34, volume=92, pan=64, reverb=14)
trem = song.part("tremolo", 5, 44, volume=82, pan=70, reverb=60, human=(3, 3))
timp = song.part("timpani", 6, 47, volume=92, pan=58, reverb=60, human=(2, 4))
cello = song.part("cello", 7, 42, volume=106, pan=44, reverb=40, human=(3, 5))
wind = song.part("wind", 8, 122, volume=100, pan=20, reverb=80, human=None)
drums = song.part("drums", 9, 16, volume=90, pan=64, reverb=30)    # power kit
thunder = song.part("thunder", 10, 127, volume=78, pan=84, reverb=100, human=None)
boom = song.part("boom", 11, 116, bank=8, volume=100, pan=64, reverb=90, human=None)

# ---------------------------------------------------------------- harmony
OSTINATO = "Em | Em | Em | B7"
A = "Em | Em | C | D | Em | Em | C | B7"
B = "Em | F | Em | F | G | A | B | B"
BR = "C | C | B | B"
ALL = A + "|" + B + "|" + A + "|" + OSTINATO + "|" + BR

# ---------------------------------------------------------------- tunes
A_TUNE = """
 B2 e2 g2 fe | B2 e2 ga b2 | c'2 bg e2 gc' | a2 fd A2 df |
 e2 Be g2 fe | b2 ag e2 B2 |
"""
fiddle.abc(1, A_TUNE + "g2 ec e2 ge | ^d2 fa b4 |", KEY, vel=106)
fiddle.abc(9, """
 b6 g2 | c'6 a2 | b6 g2 | c'4 a2 =f2 |
 d'4 b2 g2 | e'4 ^c'2 a2 | ^d'4 f'2 ^d'2 | b2 ag fe^dB |
""", KEY, vel=98)
fiddle.abc(17, A_TUNE + "g2 ec' e'2 c'e' | ^d'2 c'b a2 ^d2 |", KEY, vel=108)
fiddle.abc(25, "!f! e'8- | e'4 ^d'4 | b8- | b4 ^a4 |", KEY, vel=96)
fiddle.abc(29, "!f! e'8- | e'4 d'2 c'2 | ^d'8- | ^d'4 f'2 b2 |", KEY, vel=100)

# the distortion guitar doubles the theme an octave down the second time
dist.abc(17, A_TUNE + "g2 ec' e'2 c'e' | ^d'2 c'b a2 ^d2 |", KEY, vel=88, octave=-1)

# ---------------------------------------------------------------- band
# cello ostinato: driving eighths with octave kicks
bass(cello, 1, ALL, "RRoRRRoR", vel=80, low=40, walk=False)

# palm-muted chugs, with open power chords to mark the phrases
power(chug, 1, A, "XxxXxxXx", vel=90)
power(chug, 9, B, "X.......", vel=80)
power(chug, 17, A, "XxxXxxXx", vel=90)
power(chug, 25, OSTINATO, "XxxxXxxx", vel=84)
power(chug, 29, BR, "XxxxXxxx", vel=84)
power(dist, 1, A, "L.......", vel=70)
power(dist, 9, B, "L...L...", vel=76)
power(dist, 25, OSTINATO, "L.......", vel=74)
power(dist, 29, BR, "L...L.L.", vel=76)

bass(bass_, 1, A, "R.RR.RR.", vel=98, low=28, key=KEY)
bass(bass_, 9, B, "R...R.R.", vel=94, low=28, key=KEY, walk=False)
bass(bass_, 17, A, "R.RR.RR.", vel=98, low=28, key=KEY)
bass(bass_, 25, OSTINATO, "R.RR.RR.", vel=94, low=28, key=KEY)
bass(bass_, 29, BR, "RRRRRRRR", vel=92, low=28, walk=False)

banjo(banjo_, 17, A, KEY, roll="forward", vel=64)

pad(trem, 1, A, 52, 71, vel=74)
pad(trem, 9, B, 52, 74, vel=84)
pad(trem, 17, A, 55, 74, vel=76)
pad(trem, 25, OSTINATO, 47, 64, vel=70)
pad(trem, 29, BR, 52, 71, vel=90)
trem.cc(0, 11, 96)
trem.ramp(at(9), at(16), 11, 90, 127)
trem.cc(at(17), 11, 100)
trem.ramp(at(29), at(33), 11, 70, 127)

# ---------------------------------------------------------------- drums
GROOVE = {"kick": "x..x.x..", "snare": "..x...x.", "hh": "xxxxxxxx"}
HALF = {"kick": "x..x....", "snare": "....X...", "ride": "x.x.x.x.", "tom4": "......xx"}
FILL = {"kick": "x.......x.......", "snare": "....x.x.xxxx....", "tom1": "............xx..",
        "ftom": "..............xX"}
for b in range(1, 9):
    drums.drums(b, FILL if b == 8 else GROOVE, vel=96)
for b in range(9, 17):
    drums.drums(b, FILL if b == 16 else HALF, vel=88)
for b in range(17, 25):
    drums.drums(b, FILL if b == 24 else GROOVE, vel=96)
    drums.drums(b, {"ride": "x.x.x.x."}, vel=70)
# the ostinato: toms with the kick under the groove's snare and hats
for b in range(25, 29):
    drums.drums(b, {"kick": "x..x..x.", "snare": "..x...x.", "tom4": "x..x..x.", "hh": "xxxxxxxx"}, vel=88)
for b in (1, 9, 17, 21, 25, 29):
    drums.drums(b, {"crash": "x......."}, vel=92)
drums.drums(29, {"kick": "x.x.x.x.", "snare": "..x...x.", "ftom": "xxxxxxxx"}, vel=84, bars=2)
drums.drums(31, {"kick": "xxxxxxxx", "snare": "..x...x."}, vel=86)
drums.roll(at(32), 4, 38, 44, 114, rate=4)
drums.drums(32, {"kick": "x.x.x.xx"}, vel=90)

# ---------------------------------------------------------------- storm
timp.note(at(1), 1, 40, 104)
for b, p in ((5, 40), (9, 40), (10, 41), (11, 40), (12, 41), (13, 43), (14, 45), (15, 47), (17, 40), (21, 40)):
    timp.note(at(b), 1, p, 100)
timp.roll(at(15, 2), 6, 47, 50, 100)
timp.note(at(25), 1, 40, 104)
timp.note(at(26), 1, 40, 96)
timp.note(at(27), 1, 40, 100)
timp.roll(at(28), 4, 47, 50, 100)
timp.note(at(29), 1, 48, 100)
timp.note(at(30), 1, 48, 96)
timp.roll(at(31), 8, 47, 40, 112)

for beat in range(0, at(33), 8):
    wind.note(beat, 8, 47, 76, gate=1.0, exact=True)
    wind.note(beat + 4, 8, 40, 68, gate=1.0, exact=True)
wind.cc(0, 11, 80)
wind.ramp(at(8), at(9), 11, 80, 120)
wind.ramp(at(10), at(12), 11, 120, 80)
wind.ramp(at(28), at(31), 11, 80, 122)
wind.ramp(at(31), at(33), 11, 122, 80)

for bar, v in ((9, 78), (29, 70)):
    thunder.note(at(bar), 8, 31, v, gate=1.0, exact=True)
    boom.note(at(bar), 8, 29, v + 20, gate=1.0, exact=True)
    boom.note(at(bar) + 0.5, 8, 33, v, gate=1.0, exact=True)

if __name__ == "__main__":
    main(song, at(33), loop=True, tail=5.0)
