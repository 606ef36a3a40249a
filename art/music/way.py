#!/usr/bin/env python3
"""The run: "Twister on the County Road".

Plays once through the side-scrolling level.  160 bpm, 4/4, about two
minutes, country-rock / bluegrass chase with storm colour.

  bars  1-4   kick-off: thunder, wind, timpani; banjo rolls in, drums fill
  bars  5-20  A  (A major) fiddle tune over banjo, mandolin chop, guitar
  bars 21-36  B  (F#m) accordion tune over a featured banjo, then the
              fiddle with the accordion a third below
  bars 37-40  the storm breaks: F - G - F#sus4 - F#7, rolls and thunder
  bars 41-56  C  (B major, G#m) driving fiddle line, overdrive guitar
  bars 57-72  A' the A tune a whole step up, everybody in
  bars 73-78  ending: run, "shave and a haircut", held B chord, thunder
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from miditools import Song, strum, bass, pad, banjo, power, main  # noqa: E402

song = Song(bpm=160)


def at(bar, beat=0):
    """Beat position of a 1-based bar (plus beats)."""
    return (bar - 1) * 4 + beat


fiddle = song.part("fiddle", 0, 110, volume=112, pan=56, reverb=44)
banjo_ = song.part("banjo", 1, 105, volume=100, pan=86, reverb=30)
guitar = song.part("guitar", 2, 25, volume=76, pan=36, reverb=30)
accord = song.part("accordion", 3, 21, volume=96, pan=78, reverb=36)
bass_ = song.part("bass", 4, 33, volume=90, pan=64, reverb=16)
trem = song.part("tremolo", 5, 44, volume=80, pan=70, reverb=64, human=(3, 3))
timp = song.part("timpani", 6, 47, volume=88, pan=60, reverb=64, human=(2, 4))
wind = song.part("wind", 7, 122, volume=108, pan=24, reverb=80, human=None)
drive = song.part("overdrive", 8, 29, volume=76, pan=100, reverb=30, human=(4, 5))
drums = song.part("drums", 9, 8, volume=100, pan=64, reverb=30)     # room kit
thunder = song.part("thunder", 10, 127, volume=80, pan=80, reverb=100, human=None)
boom = song.part("boom", 11, 116, bank=8, volume=100, pan=64, reverb=90, human=None)
strings = song.part("strings", 12, 48, volume=80, pan=50, reverb=60, human=(3, 3))
mando = song.part("mandolin", 13, 25, bank=16, volume=84, pan=20, reverb=30)

# ---------------------------------------------------------------- harmony
A1 = "A | A | D | A | A | A | E | E7"
A2 = "A | A | D | D | A | E | A | A"
B1 = "F#m | F#m | D | D | A | A | E | E"
B2 = "F#m | F#m | D | D | A | E7 | F#m | E"
BRK = "F | G | F#sus4 | F#7"
C1 = "G#m | E | B | F# | G#m | E | C#m F# | B"
C2 = "G#m | E | B | F# | E | F#7 | G#m | F#7"
AU1 = "B | B | E | B | B | B | F# | F#7"
AU2 = "B | B | E | E | B | F# | B | B"
END = "E F# | G#m F# | B | F# B | B | B"

# ---------------------------------------------------------------- tunes
A_TUNE = """
 {d}e2 ce a2 ec | ABce fecA | d2 fa d'2 af | ecAc e4 |
 {g}a2 gf ecAc | e2 fe c2 A2 | B2 eB GBeg | b2 ag fedB |
 {B}c2 ec a2 ec | ABcd efga | f2 af d'2 af | d2 fe dcBA |
 {B}c2 ea c'2 ae | B2 eg b2 ge | a2 ec Acec |
"""
B_ACCORDION = """
 f4 a2 f2 | c'4 b2 a2 | a4 f2 d2 | f4 e2 d2 |
 e4 c2 e2 | a4 g2 a2 | b4 a2 g2 | e6 z2 |
"""
B_FIDDLE = """
 f2 ac' f'c' af | efac' bafe | d2 fa d'a fd | fedc dfaf |
 e2 ac' e'c' ae | d'c'ba gfed | c2 fa c'a fc | B2 eg b4 |
"""
C_TUNE = """
 g2 bg d'b gb | e2 gb e'b ge | f2 dB df bd' | c'2 af c'a fa |
 g2 bd' g'2 d'b | e'2 d'b g2 e2 | e2 cg f2 ac' | b4 f2 d2 |
 g2 bd' g'd' bg | e'd'bg e'd'bg | f'd'bf d'bfd | c2 fa c'2 f'c' |
 e'3d' b2 g2 | f'3e' c'2 a2 | g'3f' d'2 b2 | a'2 f'2 e'2 c'2 |
"""

fiddle.abc(4, "z6 cd |", "A", vel=80)
fiddle.abc(5, A_TUNE + "A2 z2 [Ae]2 z2 |", "A", vel=92)
accord.abc(21, B_ACCORDION, "A", vel=84)
fiddle.abc(29, B_FIDDLE, "A", vel=94)
accord.abc(29, B_FIDDLE, "A", vel=66, under=B2)
fiddle.abc(37, "!f! =c'8 | d'8 | b8 | ^a4 c'4 |", "A", vel=100)
fiddle.abc(41, C_TUNE, "B", vel=96)
fiddle.abc(57, A_TUNE + "A2 ce a2 ga |", "A", vel=100, transpose=2)
# the overdrive guitar doubles the tune an octave down in the second half of C
drive.abc(49, C_TUNE.split("|", 8)[8], "B", vel=74, octave=-1)
fiddle.abc(73, """
 e2 gb c'2 e'c' | d'2 bg f2 ac' | !ff! b2 ff g2 f2 | z2 a2 b4- | b8- | b6 z2 | !f! [fb]2 z6 |
""", "B", vel=100)
accord.abc(73, "z8 | z8 | B2 FF G2 F2 | z2 A2 B4- | B8- | B6 z2 | [FBdf]2 z6 |", "B", vel=80)

# ---------------------------------------------------------------- band
# guitar
strum(guitar, 3, "A | E7", "B.DuA.Du", vel=68)
strum(guitar, 5, A1 + "|" + A2 + "|" + B1 + "|" + B2, "B.DuA.Du", vel=70)
strum(guitar, 37, BRK, "D.......", vel=80)
strum(guitar, 41, C1 + "|" + C2, "D.DuD.Du", vel=66)
strum(guitar, 57, AU1 + "|" + AU2, "B.DuA.Du", vel=72)
strum(guitar, 73, "E F# | G#m F#", "D.DuD.Du", vel=72)
strum(guitar, 75, "B", "D.DDD.D.", vel=82)
strum(guitar, 76, "F# B", "..D.D...", vel=84)
strum(guitar, 77, "B | B", "D.......", vel=84)

# bass
bass(bass_, 3, "A | E7", "R.5.", vel=84, low=33, key="A")
bass(bass_, 5, A1 + "|" + A2 + "|" + B1 + "|" + B2, "R.5.", vel=90, low=33, key="A")
bass(bass_, 37, BRK, "R...", vel=96, low=29, walk=False)
bass(bass_, 41, C1 + "|" + C2, "R5o5", vel=90, low=35, key="B")
bass(bass_, 57, AU1 + "|" + AU2, "R.5.", vel=92, low=35, key="B")
bass(bass_, 73, "E F# | G#m F#", "R5R5", vel=92, low=35, key="B", walk=False)
bass(bass_, 75, "B", "R.RRR.R.", vel=96, low=35, walk=False)
bass(bass_, 76, "F# B", "..R.R...", vel=96, low=35, walk=False)
bass(bass_, 77, "B | B", "R...", vel=100, low=35, walk=False)

# banjo: kick-off, backing, featured under the accordion tune
banjo(banjo_, 2, "A | A | A E7", "A", roll="forward", vel=66)
banjo(banjo_, 5, A1 + "|" + A2, "A", roll="alt", vel=52)
banjo(banjo_, 21, B1, "A", roll="forward", vel=74)
banjo(banjo_, 29, B2, "A", roll="square", vel=50)
banjo(banjo_, 57, AU1 + "|" + AU2, "B", roll="forward", vel=58)
banjo(banjo_, 73, "E F# | G#m F#", "B", roll="forward", vel=62)

# mandolin chop on the backbeat
pad(mando, 5, A1 + "|" + A2 + "|" + B1 + "|" + B2, 62, 76, vel=62, rhythm=".x.x", gate=0.25)
pad(mando, 57, AU1 + "|" + AU2, 62, 78, vel=66, rhythm=".x.x", gate=0.25)

# accordion: off-beat push in A, long chords in the storm and the C part
pad(accord, 5, A1 + "|" + A2, 60, 74, vel=54, rhythm=".x.x")
pad(accord, 37, BRK, 58, 74, vel=70)
pad(accord, 41, C1 + "|" + C2, 59, 75, vel=52)
pad(accord, 57, AU1 + "|" + AU2, 61, 76, vel=56, rhythm=".x.x")

# overdrive guitar: palm-muted drive in C, power chords in A'
power(drive, 41, C1, "XxxxXxxx", vel=74)
power(drive, 57, AU1 + "|" + AU2, "L...L.x.", vel=70)
power(drive, 73, "E F# | G#m F#", "XxxxXxxx", vel=76)
power(drive, 75, "B", "X.XXX.X.", vel=82)
power(drive, 76, "F# B", "..X.X...", vel=84)
power(drive, 77, "B | B", "L.......", vel=80)

# strings: pads under the second B half, C and the return
pad(strings, 29, B2, 57, 76, vel=56)
pad(strings, 41, C1 + "|" + C2, 56, 76, vel=60)
pad(strings, 57, AU1 + "|" + AU2, 59, 78, vel=62)
pad(strings, 73, "E F# | G#m F# | B | F# B | B | B", 59, 78, vel=70)

# ---------------------------------------------------------------- drums
GROOVE = {"kick": "x...x...", "snare": "..x...x.", "hh": "xoxoxoxo"}
B_GROOVE = {"kick": "x..xx...", "snare": "..x...x.", "ohh": ".x.x.x.x", "tamb": "..x...x."}
C_GROOVE = {"kick": "x.x.x.xx", "snare": "..X...X.", "hh": "xxxxxxxx"}
FILL = {"kick": "x.......x.......", "snare": "....x.x.xxxxXXXX", "hh": "x.x.x.x........."}
TOMFILL = {"kick": "x...............", "snare": "x.x.x.x.........", "tom1": "........xx......",
           "tom3": "..........xx....", "ftom": "............xxXX"}


def groove(first, last, pattern, fills=(), crashes=()):
    for b in range(first, last + 1):
        if b in fills:
            drums.drums(b, FILL if b % 2 else TOMFILL, vel=84)
        else:
            drums.drums(b, pattern, vel=84)
        if b in crashes:
            drums.drums(b, {"crash": "x......."}, vel=88)


drums.drums(3, {"kick": "x...x...", "hh": "xxxxxxxx"}, vel=72)
drums.drums(4, FILL, vel=80)
groove(5, 20, GROOVE, fills=(12, 20), crashes=(5, 13))
groove(21, 36, B_GROOVE, fills=(28, 36), crashes=(21, 29))
drums.drums(37, {"kick": "X.......", "crash": "X......."}, vel=92)
drums.drums(38, {"kick": "x..x..x.", "ftom": "x..x..x."}, vel=80)
drums.drums(39, {"kick": "X.......", "crash": "X......."}, vel=92)
drums.roll(at(40), 4, 38, 40, 112, rate=4)
drums.drums(40, {"kick": "x...x...x...x..."}, vel=70)
groove(41, 56, C_GROOVE, fills=(48, 56), crashes=(41, 45, 49, 53))
groove(57, 72, GROOVE, fills=(64, 72), crashes=(57, 61, 65, 69))
for b in range(57, 73):
    drums.drums(b, {"ride": "x.x.x.x."}, vel=66)
groove(73, 74, C_GROOVE, crashes=(73,))
drums.drums(75, {"kick": "X.XXX.X.", "snare": "X.XXX.X.", "crash": "x......."}, vel=92)
drums.drums(76, {"kick": "..X.X...", "snare": "..X.X...", "crash": "....X..."}, vel=96)
drums.drums(77, {"kick": "X.......", "crash": "x.......", "crash2": "x......."}, vel=88)
drums.roll(at(77, 1), 7, 38, 36, 96, rate=6)
drums.drums(79, {"kick": "X.......", "crash": "x.......", "crash2": "x......."}, vel=88)

# the button: one short tutti B on the downbeat after the held chord
def button(part, notes, vel):
    for n in notes:
        part.note(at(79), 1, n, vel, gate=0.8)


button(guitar, [47, 54, 59, 63, 66, 71], 84)
button(bass_, [35], 100)
button(drive, [47, 54, 59], 96)
button(strings, [59, 63, 66, 71], 96)
button(trem, [47, 54, 59, 63], 100)
button(banjo_, [66, 71, 75], 90)

# a little broadening on the last hits
song.tempo(at(76), 144)
song.tempo(at(77), 128)

# ---------------------------------------------------------------- storm
# tremolo strings: pedal in the intro, fury in the break, wash at the end
pad(trem, 1, "A | A | A | E7", 45, 64, vel=72)
trem.ramp(0, 12, 11, 60, 122)
trem.ramp(12, 16, 11, 122, 70)
pad(trem, 37, BRK, 50, 69, vel=96)
trem.ramp(at(37), at(40), 11, 90, 127)
trem.ramp(at(40), at(41), 11, 127, 70)
pad(trem, 41, C1 + "|" + C2, 44, 62, vel=52)
pad(trem, 73, "E F# | G#m F# | B | F# B | B | B", 47, 66, vel=80)
trem.ramp(at(73), at(77), 11, 70, 120)

# timpani
timp.roll(0, 7, 45, 30, 90)
timp.note(7, 1, 40, 92)
timp.roll(at(4, 2), 2, 40, 40, 90)
timp.note(at(5), 1, 45, 100)
timp.roll(at(37), 4, 41, 60, 110)
timp.note(at(38), 1, 43, 104)
timp.roll(at(38, 2), 2, 43, 60, 100)
timp.roll(at(39), 8, 42, 50, 118)
timp.note(at(41), 1, 47, 110)
for b in (45, 49, 53):
    timp.note(at(b), 1, 47, 92)
timp.note(at(57), 1, 47, 110)
timp.note(at(75), 1, 47, 100)
timp.note(at(75, 1.5), 1, 42, 90)
timp.roll(at(77), 7, 47, 60, 120)
timp.note(at(79), 1, 47, 108)

# wind: always blowing, surging in the intro, the break and the end
for beat in range(0, at(79), 8):
    wind.note(beat, 8, 48, 80, gate=1.0, exact=True)
    wind.note(beat + 4, 8, 41, 72, gate=1.0, exact=True)
wind.ramp(0, 8, 11, 80, 127)
wind.ramp(8, 16, 11, 127, 60)
wind.ramp(at(36), at(37), 11, 60, 127)
wind.ramp(at(40), at(41), 11, 127, 55)
wind.ramp(at(73), at(77), 11, 55, 127)

# thunder claps
for bar, v in ((1, 76), (37, 86), (39, 74), (57, 66), (79, 60)):
    beat = at(bar)
    thunder.note(beat, 8, 31, v, gate=1.0, exact=True)
    boom.note(beat, 8, 29, v + 10, gate=1.0, exact=True)
    boom.note(beat + 0.5, 8, 33, v, gate=1.0, exact=True)

if __name__ == "__main__":
    # tail: the final chord and the thunder ring out, then fade
    main(song, at(79, 1), loop=False, tail=4.5, fade=3.0)
