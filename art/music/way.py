#!/usr/bin/env python3
"""The run: "Twister on the County Road".

Plays once, from the stage's intro through the run, and must outlast any
wait on the intro's prompt or in a pause: 160 bpm, 4/4, about six and a
half minutes, country-rock / bluegrass chase with storm colour.  A run
reaches the sheepdog after about 35 s, so the track opens with its
strongest material: the A tune with everybody in, then the storm break.
After that the form comes round three more times, each time with other
leads, keys and grooves, before the ending.

  round 1  (bars   1-54)  kick-off; A, everybody in; the storm breaks;
                          C in B major; A' in B with the accordion in thirds
  round 2  (bars  55-132) turn back to A; breakdown (banjo, fiddle long
                          notes); A led by the accordion, then the fiddle;
                          B (F#m) accordion then fiddle; break; C led by the
                          overdrive guitar; A' in B, the overdrive doubling
                          the fiddle and the accordion in thirds
  round 3  (bars 133-202) turn to G; A as a hoedown (fiddle and banjo); B in
                          Em, the mandolin's line over the fiddle; break into
                          A; C in A major with the accordion in thirds; A with
                          the overdrive doubling the tune
  round 4  (bars 203-245) B (F#m) with the overdrive doubling; break; A' in B,
                          everybody in; ending: run, "shave and a haircut",
                          held B chord, thunder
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

# the parts that change key with the music (the drums and the storm's noises do not)
PITCHED = (fiddle, banjo_, guitar, accord, bass_, trem, timp, drive, strings, mando)


def key(shift):
    """Sections below are written in their home key (A for the A and B parts,
    B for C and the ending); shift moves everything pitched by semitones."""
    for part in PITCHED:
        part.transpose = shift


# ---------------------------------------------------------------- harmony
A1 = "A | A | D | A | A | A | E | E7"
A2 = "A | A | D | D | A | E | A | A"
B1 = "F#m | F#m | D | D | A | A | E | E"
B2 = "F#m | F#m | D | D | A | E7 | F#m | E"
BRK = "F | G | F#sus4 | F#7"
C1 = "G#m | E | B | F# | G#m | E | C#m F# | B"
C2 = "G#m | E | B | F# | E | F#7 | G#m | F#7"
END = "E F# | G#m F# | B | F# B | B | B"

# ---------------------------------------------------------------- tunes
A_TUNE = """
 {d}e2 ce a2 ec | ABce fecA | d2 fa d'2 af | ecAc e4 |
 {g}a2 gf ecAc | e2 fe c2 A2 | B2 eB GBeg | b2 ag fedB |
 {B}c2 ec a2 ec | ABcd efga | f2 af d'2 af | d2 fe dcBA |
 {B}c2 ea c'2 ae | B2 eg b2 ge | a2 ec Acec |
"""
A_LAST = {"end": "A2 z2 [Ae]2 z2 |", "on": "A2 ce a2 ga |"}
A_FIRST8 = "|".join(A_TUNE.split("|")[:8]) + "|"
A_NEXT8 = "|".join(A_TUNE.split("|")[8:15]) + "|"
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
C_SECOND = C_TUNE.split("|", 8)[8]

# ---------------------------------------------------------------- drums
GROOVE = {"kick": "x...x...", "snare": "..x...x.", "hh": "xoxoxoxo"}
B_GROOVE = {"kick": "x..xx...", "snare": "..x...x.", "ohh": ".x.x.x.x", "tamb": "..x...x."}
C_GROOVE = {"kick": "x.x.x.xx", "snare": "..X...X.", "hh": "xxxxxxxx"}
TRAIN = {"kick": "x...x...", "snare": "oxoxoxox", "hh": "..x...x."}
FILL = {"kick": "x.......x.......", "snare": "....x.x.xxxxXXXX", "hh": "x.x.x.x........."}
TOMFILL = {"kick": "x...............", "snare": "x.x.x.x.........", "tom1": "........xx......",
           "tom3": "..........xx....", "ftom": "............xxXX"}


def groove(first, last, pattern, fills=(), crashes=(), ride=False, vel=84):
    for b in range(first, last + 1):
        if b in fills:
            drums.drums(b, FILL if b % 2 else TOMFILL, vel=vel)
        else:
            drums.drums(b, pattern, vel=vel)
        if b in crashes:
            drums.drums(b, {"crash": "x......."}, vel=vel + 4)
        if ride and b not in fills:
            drums.drums(b, {"ride": "x.x.x.x."}, vel=vel - 18)


def clap(bar, v, beat=0):
    """A thunderclap: a crack and a deep drum."""
    b = at(bar, beat)
    thunder.note(b, 8, 31, v, gate=1.0, exact=True)
    boom.note(b, 8, 29, v + 10, gate=1.0, exact=True)
    boom.note(b + 0.5, 8, 33, v, gate=1.0, exact=True)


# ---------------------------------------------------------------- sections
# Each writes its bars from `bar` on and returns the next bar.

def kickoff(bar):
    """Two bars: thunder, timpani and the band's first hits, the fiddle's pickup."""
    key(0)
    clap(bar, 72)
    timp.roll(at(bar), 4, 45, 40, 86)
    timp.note(at(bar + 1), 1, 40, 96)
    timp.roll(at(bar + 1, 2), 2, 40, 50, 96)
    power(drive, bar, "A | E7", "X..XX.X.", vel=66)
    strum(guitar, bar, "A | E7", "D..DD.D.", vel=74)
    bass(bass_, bar, "A | E7", "R..RR.R.", vel=92, low=33, walk=False)
    banjo(banjo_, bar, "A | A E7", "A", roll="forward", vel=66)
    pad(trem, bar, "A | E7", 45, 64, vel=80)
    drums.drums(bar, {"kick": "x..xx.x.", "snare": "x..xx.x.", "crash": "x......."}, vel=92)
    drums.drums(bar + 1, FILL, vel=84)
    fiddle.abc(bar + 1, "z6 cd |", "A", vel=84)
    return bar + 2


def a_part(bar, lead="fiddle", full=True, last="on", harmony=False, drive_double=False,
           octave=0, drumming="groove", lift=0):
    """The A tune, 16 bars in A (shift with key()); lift raises the band's velocities."""
    chords = A1 + "|" + A2
    tune = A_TUNE + A_LAST[last]
    if lead == "fiddle":
        fiddle.abc(bar, tune, "A", vel=96 + lift, octave=octave)
    elif lead == "accordion, then fiddle":
        accord.abc(bar, A_FIRST8, "A", vel=86)
        fiddle.abc(bar + 8, A_NEXT8 + A_LAST[last], "A", vel=96)
    if harmony:
        accord.abc(bar, tune, "A", vel=66 + lift, under=chords)
    if drive_double:
        drive.abc(bar, tune, "A", vel=72, octave=-1)
    strum(guitar, bar, chords, "B.DuA.Du", vel=70)
    bass(bass_, bar, chords, "R.5.", vel=90 + lift // 2, low=33, key="A")
    if lead != "accordion, then fiddle" and not harmony:
        pad(accord, bar, chords, 60, 74, vel=54, rhythm=".x.x")
    pad(mando, bar, chords, 62, 76, vel=64, rhythm=".x.x", gate=0.25)
    if full:
        banjo(banjo_, bar, chords, "A", roll="forward", vel=58 + lift)
        if not drive_double:
            power(drive, bar, chords, "L...L.x.", vel=70 + lift)
        pad(strings, bar, chords, 57, 76, vel=60 + lift)
        timp.note(at(bar), 1, 45, 108)
        groove(bar, bar + 15, GROOVE, fills=(bar + 7, bar + 15),
               crashes=(bar, bar + 4, bar + 8, bar + 12), ride=True, vel=84 + lift)
    else:
        banjo(banjo_, bar, chords, "A", roll="alt" if drumming != "train" else "forward",
              vel=52 if drumming != "train" else 66)
        pattern = TRAIN if drumming == "train" else B_GROOVE
        groove(bar, bar + 15, pattern, fills=(bar + 7, bar + 15), crashes=(bar, bar + 8))
    return bar + 16


def b_part(bar, first="accordion", second="fiddle"):
    """The B tune in F#m, 16 bars: a singing line, then the fiddle's arpeggios."""
    if first == "accordion":
        accord.abc(bar, B_ACCORDION, "A", vel=84)
    else:
        fiddle.abc(bar, B_ACCORDION, "A", vel=88)
    if second == "fiddle":
        fiddle.abc(bar + 8, B_FIDDLE, "A", vel=94)
        accord.abc(bar + 8, B_FIDDLE, "A", vel=66, under=B2)
    elif second == "mandolin":
        mando.abc(bar + 8, B_FIDDLE, "A", vel=84)
        fiddle.abc(bar + 8, B_FIDDLE, "A", vel=80, under=B2)
    elif second == "fiddle and overdrive":
        fiddle.abc(bar + 8, B_FIDDLE, "A", vel=96)
        drive.abc(bar + 8, B_FIDDLE, "A", vel=70, octave=-1)
    strum(guitar, bar, B1 + "|" + B2, "B.DuA.Du", vel=70)
    bass(bass_, bar, B1 + "|" + B2, "R.5.", vel=90, low=33, key="A")
    banjo(banjo_, bar, B1, "A", roll="forward", vel=74)
    banjo(banjo_, bar + 8, B2, "A", roll="square", vel=50)
    if second != "mandolin":
        pad(mando, bar, B1 + "|" + B2, 62, 76, vel=62, rhythm=".x.x", gate=0.25)
    pad(strings, bar + 8, B2, 57, 76, vel=56)
    groove(bar, bar + 15, B_GROOVE, fills=(bar + 7, bar + 15), crashes=(bar, bar + 8))
    return bar + 16


def storm_break(bar, v=86):
    """Four bars: F - G - F#sus4 - F#7, rolls and thunder, into B major."""
    fiddle.abc(bar, "!f! =c'8 | d'8 | b8 | ^a4 c'4 |", "A", vel=100)
    strum(guitar, bar, BRK, "D.......", vel=80)
    bass(bass_, bar, BRK, "R...", vel=96, low=29, walk=False)
    pad(accord, bar, BRK, 58, 74, vel=70)
    pad(trem, bar, BRK, 50, 69, vel=96)
    trem.ramp(at(bar), at(bar + 3), 11, 90, 127)
    trem.ramp(at(bar + 3), at(bar + 4), 11, 127, 70)
    drums.drums(bar, {"kick": "X.......", "crash": "X......."}, vel=92)
    drums.drums(bar + 1, {"kick": "x..x..x.", "ftom": "x..x..x."}, vel=80)
    drums.drums(bar + 2, {"kick": "X.......", "crash": "X......."}, vel=92)
    drums.roll(at(bar + 3), 4, 38, 40, 112, rate=4)
    drums.drums(bar + 3, {"kick": "x...x...x...x..."}, vel=70)
    timp.roll(at(bar), 4, 41, 60, 110)
    timp.note(at(bar + 1), 1, 43, 104)
    timp.roll(at(bar + 1, 2), 2, 43, 60, 100)
    timp.roll(at(bar + 2), 8, 42, 50, 118)
    wind.ramp(at(bar - 1), at(bar), 11, 60, 127)
    wind.ramp(at(bar + 3), at(bar + 4), 11, 127, 60)
    clap(bar, v)
    clap(bar + 2, v - 12)
    return bar + 4


def c_part(bar, lead="fiddle", harmony=False):
    """The C tune in B major (G#m), 16 bars of driving eighths."""
    if lead == "fiddle":
        fiddle.abc(bar, C_TUNE, "B", vel=96)
        drive.abc(bar + 8, C_SECOND, "B", vel=74, octave=-1)
    elif lead == "overdrive":
        drive.abc(bar, C_TUNE, "B", vel=78, octave=-1)
        fiddle.abc(bar + 8, C_SECOND, "B", vel=90)
    if harmony:
        accord.abc(bar, C_TUNE, "B", vel=56, under=C1 + "|" + C2)
    strum(guitar, bar, C1 + "|" + C2, "D.DuD.Du", vel=66)
    bass(bass_, bar, C1 + "|" + C2, "R5o5", vel=90, low=35, key="B")
    if not harmony:
        pad(accord, bar, C1 + "|" + C2, 59, 75, vel=52)
    else:
        banjo(banjo_, bar, C1 + "|" + C2, "B", roll="forward", vel=56)
    if lead != "overdrive":
        power(drive, bar, C1, "XxxxXxxx", vel=74)
    pad(strings, bar, C1 + "|" + C2, 56, 76, vel=52)
    pad(trem, bar, C1 + "|" + C2, 44, 62, vel=46)
    timp.note(at(bar), 1, 47, 110)
    for b in (4, 8, 12):
        timp.note(at(bar + b), 1, 47, 92)
    groove(bar, bar + 15, C_GROOVE, fills=(bar + 7, bar + 15), crashes=(bar, bar + 4, bar + 8, bar + 12),
           vel=80)
    return bar + 16


def turn(bar):
    """Two bars on E - E7 that take the music back to A after B major: thunder covers the step."""
    clap(bar, 70)
    strum(guitar, bar, "E | E7", "D...D.D.", vel=74)
    bass(bass_, bar, "E | E7", "R...R.R.", vel=92, low=33, walk=False)
    pad(trem, bar, "E | E7", 47, 66, vel=84)
    pad(accord, bar, "E | E7", 59, 74, vel=60)
    timp.roll(at(bar), 8, 40, 50, 104)
    drums.drums(bar, {"kick": "x.......", "crash": "x......."}, vel=86)
    drums.drums(bar + 1, FILL, vel=80)
    fiddle.abc(bar + 1, "z6 cd |", "A", vel=84)
    return bar + 2


def breakdown(bar):
    """Eight bars: the banjo alone with the bass under the wind, the fiddle's long notes over it,
    the drums coming back in."""
    chords = A1
    banjo(banjo_, bar, chords, "A", roll="forward", vel=70)
    bass(bass_, bar, chords, "R...R.5.", vel=84, low=33, key="A")
    pad(trem, bar, chords, 45, 64, vel=48)
    fiddle.abc(bar + 2, "!mp! f8 | e8 | c6 A2 | e6 B2 | B4 ^G4 | B6 cd |", "A", vel=72)
    pad(mando, bar + 4, "A | A | E | E7", 62, 76, vel=58, rhythm=".x.x", gate=0.25)
    drums.drums(bar + 4, {"kick": "x...x...", "hh": "..x...x."}, vel=70, bars=2)
    drums.drums(bar + 6, {"kick": "x...x...", "snare": "..x...x.", "hh": "xxxxxxxx"}, vel=76)
    drums.drums(bar + 7, FILL, vel=82)
    return bar + 8


def ending(bar):
    """Run, "shave and a haircut", the held B chord and one last hit, in B major."""
    fiddle.abc(bar, """
     e2 gb c'2 e'c' | d'2 bg f2 ac' | !ff! b2 ff g2 f2 | z2 a2 b4- | b8- | b6 z2 | !f! [fb]2 z6 |
    """, "B", vel=100)
    accord.abc(bar, "z8 | z8 | B2 FF G2 F2 | z2 A2 B4- | B8- | B6 z2 | [FBdf]2 z6 |", "B", vel=80)
    strum(guitar, bar, "E F# | G#m F#", "D.DuD.Du", vel=72)
    strum(guitar, bar + 2, "B", "D.DDD.D.", vel=82)
    strum(guitar, bar + 3, "F# B", "..D.D...", vel=84)
    strum(guitar, bar + 4, "B | B", "D.......", vel=84)
    bass(bass_, bar, "E F# | G#m F#", "R5R5", vel=92, low=35, key="B", walk=False)
    bass(bass_, bar + 2, "B", "R.RRR.R.", vel=96, low=35, walk=False)
    bass(bass_, bar + 3, "F# B", "..R.R...", vel=96, low=35, walk=False)
    bass(bass_, bar + 4, "B | B", "R...", vel=100, low=35, walk=False)
    banjo(banjo_, bar, "E F# | G#m F#", "B", roll="forward", vel=62)
    power(drive, bar, "E F# | G#m F#", "XxxxXxxx", vel=76)
    power(drive, bar + 2, "B", "X.XXX.X.", vel=82)
    power(drive, bar + 3, "F# B", "..X.X...", vel=84)
    power(drive, bar + 4, "B | B", "L.......", vel=80)
    pad(strings, bar, END, 59, 78, vel=70)
    pad(trem, bar, END, 47, 66, vel=80)
    trem.ramp(at(bar), at(bar + 4), 11, 70, 120)
    groove(bar, bar + 1, C_GROOVE, crashes=(bar,))
    drums.drums(bar + 2, {"kick": "x.xxx.x.", "snare": "x.xxx.x.", "crash": "x......."}, vel=100)
    drums.drums(bar + 3, {"kick": "..x.x...", "snare": "..x.x...", "crash": "....x..."}, vel=100)
    drums.drums(bar + 4, {"kick": "X.......", "crash": "x.......", "crash2": "x......."}, vel=88)
    drums.roll(at(bar + 4, 1), 7, 38, 36, 96, rate=6)
    drums.drums(bar + 6, {"kick": "X.......", "crash": "x.......", "crash2": "x......."}, vel=88)
    timp.note(at(bar + 2), 1, 47, 100)
    timp.note(at(bar + 2, 1.5), 1, 42, 90)
    timp.roll(at(bar + 4), 7, 47, 60, 120)
    timp.note(at(bar + 6), 1, 47, 108)
    # the button: one short tutti B on the downbeat after the held chord
    for part, notes, vel in ((guitar, [47, 54, 59, 63, 66, 71], 84), (bass_, [35], 100),
                             (drive, [47, 54, 59], 96), (strings, [59, 63, 66, 71], 96),
                             (trem, [47, 54, 59, 63], 100), (banjo_, [66, 71, 75], 90)):
        for n in notes:
            part.note(at(bar + 6), 1, n, vel, gate=0.8)
    # a little broadening on the last hits
    song.tempo(at(bar + 3), 144)
    song.tempo(at(bar + 4), 128)
    wind.ramp(at(bar), at(bar + 4), 11, 55, 127)
    clap(bar + 6, 60)
    return bar + 6


# ---------------------------------------------------------------- the form
bar = 1
# round 1: what a run hears before the sheepdog turns up, then the rest of the form
bar = kickoff(bar)                                              # 1-2
bar = a_part(bar, last="end", harmony=True, lift=8)             # 3-18    A, everybody in
bar = storm_break(bar, 86)                                      # 19-22
bar = c_part(bar)                                               # 23-38   C in B
key(2)
bar = a_part(bar, harmony=True, last="end")                     # 39-54   A' in B
# round 2
key(0)
bar = turn(bar)                                                 # 55-56
bar = breakdown(bar)                                            # 57-64
bar = a_part(bar, lead="accordion, then fiddle", full=False)    # 65-80
bar = b_part(bar)                                               # 81-96   B in F#m
bar = storm_break(bar, 80)                                      # 97-100
bar = c_part(bar, lead="overdrive")                             # 101-116
key(2)
bar = a_part(bar, drive_double=True, harmony=True, last="end")  # 117-132 A' in B
# round 3, a whole step below home
key(-2)
bar = turn(bar)                                                 # 133-134
bar = a_part(bar, full=False, drumming="train")                 # 135-150 A in G
bar = b_part(bar, first="fiddle", second="mandolin")            # 151-166 B in Em
bar = storm_break(bar, 84)                                      # 167-170
bar = c_part(bar, harmony=True)                                 # 171-186 C in A
key(0)
bar = a_part(bar, drive_double=True)                            # 187-202 A
# round 4
bar = b_part(bar, second="fiddle and overdrive")                # 203-218 B in F#m
bar = storm_break(bar, 88)                                      # 219-222
key(2)
bar = a_part(bar, harmony=True)                                 # 223-238 A' in B
key(0)
button = ending(bar)                                            # 239-244, the button at 245

# the tremolo swells through the kick-off and settles under the A tune
trem.ramp(0, at(2, 4), 11, 60, 122)
trem.ramp(at(3), at(3, 2), 11, 122, 70)

# wind: always blowing, surging in the kick-off, the breaks and the end
for beat in range(0, at(button), 8):
    wind.note(beat, 8, 48, 80, gate=1.0, exact=True)
    wind.note(beat + 4, 8, 41, 72, gate=1.0, exact=True)
wind.ramp(0, 4, 11, 80, 127)
wind.ramp(4, 12, 11, 127, 60)

if __name__ == "__main__":
    # tail: the final chord and the thunder ring out, then fade
    main(song, at(button, 1), loop=False, tail=4.5, fade=3.0)
