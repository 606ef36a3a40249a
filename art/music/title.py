#!/usr/bin/env python3
"""Title theme: "Barnyard Under Thunder".

D major, 100 bpm, 4/4, 24 bars (57.6 s), loops from bar 24 back to bar 1.

  bars  1-2   thunder, wind and tremolo strings; the fiddle calls a long D
  bars  3-10  A tune on fiddle over boom-chick guitar, bass and accordion
  bars 11-18  B tune, fiddle with the accordion a third below, banjo rolls
  bars 19-22  the storm: B minor, tremolo strings, timpani, cello line
  bars 23-24  turnaround on G - A7 back to the top
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from miditools import Song, strum, bass, pad, banjo, main  # noqa: E402

KEY = "D"
song = Song(bpm=100)

fiddle = song.part("fiddle", 0, 110, volume=112, pan=58, reverb=52)
accord = song.part("accordion", 1, 21, volume=98, pan=84, reverb=40)
guitar = song.part("guitar", 2, 25, volume=78, pan=40, reverb=36)
banjo_ = song.part("banjo", 3, 105, volume=104, pan=92, reverb=36)
bass_ = song.part("bass", 4, 32, volume=100, pan=64, reverb=20)
trem = song.part("tremolo", 5, 44, volume=84, pan=70, reverb=70, human=(3, 3))
timp = song.part("timpani", 6, 47, volume=88, pan=60, reverb=70, human=(2, 4))
wind = song.part("wind", 7, 122, volume=112, pan=30, reverb=80, human=None)
cello = song.part("cello", 8, 42, volume=96, pan=50, reverb=60)
drums = song.part("drums", 9, 40, volume=92, pan=64, reverb=40)      # brush kit
thunder = song.part("thunder", 10, 127, volume=80, pan=78, reverb=100, human=None)
boom = song.part("boom", 11, 116, bank=8, volume=100, pan=64, reverb=90, human=None)

# ---------------------------------------------------------------- harmony
CHORDS = {
    "intro": "D | D",
    "A": "D | Bm G | D | A | D | G | A7 | D",
    "B": "G | D | Em | A | G | D/F# | Em A | D",
    "storm": "Bm | G | Em | F#",
    "turn": "G | A7",
}

# ---------------------------------------------------------------- melody
fiddle.abc(1, """
 d8- | d4 z2 FA |
""", KEY, vel=70)
fiddle.abc(3, """
 {c}d2 A2 FA de | f3e d2 B2 | A2 F2 A2 d2 | e4 e2 dc |
 d2 A2 FA de | g3a b2 g2 | a2 gf e2 c2 | d4 z2 ga |
 {a}b3a g2 d2 | f3e d2 A2 | B2 e2 g3f | e4 c2 A2 |
 d'3b g2 d2 | f3g a2 d2 | g2 e2 c2 e2 | d6 z2 |
 !f! {e}f4 d2 B2 | g4 d2 B2 | e2 g2 b3a | f2 ^a2 c'4 |
 !mf! d'4 b2 g2 | a4 e2 c2 |
""", KEY, vel=88)

# accordion: a third below the fiddle through the B tune
accord.abc(11, """
 b3a g2 d2 | f3e d2 A2 | B2 e2 g3f | e4 c2 A2 |
 d'3b g2 d2 | f3g a2 d2 | g2 e2 c2 e2 | d6 z2 |
""", KEY, vel=60, under=CHORDS["B"])

# cello answers in the storm
cello.abc(19, """
 B,6 C2 | D6 B,2 | E6 D2 | C4 ^A,4 |
""", KEY, vel=84)

# ---------------------------------------------------------------- band
strum(guitar, 1, CHORDS["intro"], "B.......", vel=70)
strum(guitar, 2, "D", "D...DuDu", vel=62)
strum(guitar, 3, CHORDS["A"] + "|" + CHORDS["B"], "B.DuA.Du", vel=70)
strum(guitar, 19, CHORDS["storm"], "D...D...", vel=74)
strum(guitar, 23, CHORDS["turn"], "B.DuA.Du", vel=70)

bass(bass_, 1, CHORDS["intro"], "R...", vel=80, low=38, walk=False)
bass(bass_, 3, CHORDS["A"] + "|" + CHORDS["B"], "R.5.", vel=88, low=38, key=KEY)
bass(bass_, 19, CHORDS["storm"], "R...", vel=92, low=35, walk=False)
bass(bass_, 23, CHORDS["turn"], "R.5.", vel=88, low=38, key=KEY)

pad(accord, 2, "D", 62, 74, vel=50, rhythm=".x.x")
pad(accord, 3, CHORDS["A"], 60, 74, vel=54, rhythm=".x.x")
pad(accord, 19, CHORDS["storm"], 59, 74, vel=58)
pad(accord, 23, CHORDS["turn"], 60, 74, vel=54, rhythm=".x.x")

banjo(banjo_, 11, CHORDS["B"], KEY, roll="forward", vel=54)
banjo(banjo_, 23, CHORDS["turn"], KEY, roll="forward", vel=58)

BRUSH = {"kick": "x...x...", "snare": "..x...x.", "hh": "o.o.o.o."}
drums.drums(3, BRUSH, vel=70, bars=16)
drums.drums(18, {"kick": "x...x...", "snare": "..x.xxx."}, vel=70)
drums.drums(23, BRUSH, vel=70, bars=1)
drums.drums(24, {"kick": "x...x...", "snare": "..x.x.xx"}, vel=72)
drums.drums(19, {"crash": "x......."}, vel=62)

# ---------------------------------------------------------------- storm
# tremolo strings: a low undercurrent all through, loud in the storm
pad(trem, 1, CHORDS["intro"], 38, 57, vel=70)
pad(trem, 3, CHORDS["A"] + "|" + CHORDS["B"], 43, 62, vel=46)
pad(trem, 19, CHORDS["storm"] + "|" + CHORDS["turn"], 47, 66, vel=88)
trem.ramp(0, 8, 11, 60, 118)
trem.ramp(8, 12, 11, 118, 80)
trem.ramp(72, 88, 11, 80, 127)
trem.ramp(88, 96, 11, 127, 60)

# timpani rolls into the tune and through the storm
timp.roll(0, 3, 38, 40, 80)
timp.note(3, 1, 45, 70)
timp.roll(5, 3, 45, 30, 92)
timp.note(8, 1, 38, 96)
timp.roll(72, 4, 47, 50, 96)
timp.note(76, 1, 43, 90)
timp.roll(80, 4, 40, 50, 100)
timp.roll(84, 4, 42, 60, 110)
timp.note(88, 1, 43, 100)
timp.roll(94, 2, 45, 36, 84)

# wind: long sea-shore noise pitched low, swelling with the storm
for beat in range(0, 96, 8):
    wind.note(beat, 8, 50, 82, gate=1.0, exact=True)
    wind.note(beat + 4, 8, 43, 72, gate=1.0, exact=True)
wind.ramp(0, 8, 11, 90, 127)
wind.ramp(8, 16, 11, 127, 70)
wind.ramp(64, 76, 11, 70, 127)
wind.ramp(84, 96, 11, 127, 90)

# thunder: a distant crack and a deep drum at the top and in the storm
for beat, v in ((0, 70), (72, 80), (80, 64)):
    thunder.note(beat, 6, 31, v, gate=1.0, exact=True)
    boom.note(beat, 6, 29, v + 20, gate=1.0, exact=True)
    boom.note(beat + 0.5, 6, 33, v, gate=1.0, exact=True)

if __name__ == "__main__":
    main(song, 96, loop=True, tail=5.0)
