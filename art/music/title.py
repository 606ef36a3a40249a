#!/usr/bin/env python3
"""Title theme: "Barnyard Under Thunder".

D minor, 80 bpm, 4/4, 20 bars (60 s), loops from bar 20 back to bar 1.

The calm before the run: a lone fiddle over a picked guitar, cello and low
tremolo strings, with the storm still in the distance.  The loop rises out
of silence and sinks back into it, so the file starts at zero and its end
meets its start with nothing ringing across the loop point (a launch of the
game never starts on a reverb tail).

  bar   1     wind rises out of silence, low tremolo on D minor
  bars  2-9   A tune on the fiddle: picked guitar, cello, tremolo, far thunder
  bars 10-17  B tune, accordion and fiddle in thirds, cello counter-line
  bars 18-19  the storm comes close: Bb - A7, timpani, tremolo swell, thunder
  bar  20     a last low D, and the wind drops to nothing
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from miditools import Song, bass, pad, banjo, main  # noqa: E402

KEY = "Dm"
song = Song(bpm=80)


def at(bar, beat=0):
    return (bar - 1) * 4 + beat


fiddle = song.part("fiddle", 0, 110, volume=104, pan=58, reverb=64)
accord = song.part("accordion", 1, 21, volume=82, pan=84, reverb=56)
guitar = song.part("guitar", 2, 25, volume=80, pan=40, reverb=50, human=(4, 4))
bass_ = song.part("bass", 4, 32, volume=84, pan=64, reverb=30)
trem = song.part("tremolo", 5, 44, volume=84, pan=70, reverb=70, human=(3, 3))
timp = song.part("timpani", 6, 47, volume=84, pan=60, reverb=70, human=(2, 4))
wind = song.part("wind", 7, 122, volume=112, pan=30, reverb=80, human=None)
cello = song.part("cello", 8, 42, volume=96, pan=50, reverb=60)
thunder = song.part("thunder", 10, 127, volume=72, pan=78, reverb=100, human=None)
boom = song.part("boom", 11, 116, bank=8, volume=96, pan=64, reverb=90, human=None)

# ---------------------------------------------------------------- harmony
CHORDS = {
    "intro": "Dm",
    "A": "Dm | Dm | Bb | F | Gm | Dm | A7 | Dm",
    "B": "Bb | F | Gm | Dm | Bb | C | A | A7",
    "storm": "Bb | A7",
    "end": "Dm",
}

# ---------------------------------------------------------------- melody
fiddle.abc(2, """
 A4 d3e | f4 e2d2 | d6 cB | A6 z2 |
 G3A B2d2 | A4 F2D2 | E3F G2^c2 | d6 z2 |
""", KEY, vel=74)
fiddle.abc(10, """
 f4 d2B2 | c4 A2F2 | B3A G2B2 | A6 z2 |
 d3e f2g2 | e4 c2G2 | A3B ^c2e2 | e4 ^c4 |
""", KEY, vel=80)
# the accordion a third below through the B tune
accord.abc(10, """
 f4 d2B2 | c4 A2F2 | B3A G2B2 | A6 z2 |
 d3e f2g2 | e4 c2G2 | A3B ^c2e2 | e4 ^c4 |
""", KEY, vel=56, under=CHORDS["B"])
# the fiddle's last word as the storm passes
fiddle.abc(18, "!mf! f6 e2 | ^c4 e4 |", KEY, vel=78)

# cello: long lines under the A tune, a counter-line in B
cello.abc(2, """
 D,8 | A,,8 | B,,8 | C,8 | B,,4 D,4 | F,8 | E,4 ^C,4 | D,8 |
""", KEY, vel=70)
cello.abc(10, """
 D,4 F,4 | A,4 C4 | B,6 A,2 | F,8 | F,4 B,4 | G,4 E,4 | ^C,4 E,4 | A,,8 |
""", KEY, vel=76)
cello.abc(18, "B,,8 | A,,8 | D,,4 z4 |", KEY, vel=80)

# ---------------------------------------------------------------- band
# picked guitar: slow rolls over the chords, a little brighter in B
banjo(guitar, 2, CHORDS["A"], KEY, roll="forward", vel=50, low=50, high=69, drone=62)
banjo(guitar, 10, CHORDS["B"], KEY, roll="alt", vel=54, low=52, high=71, drone=62)
banjo(guitar, 18, CHORDS["storm"], KEY, roll="reverse", vel=46, low=50, high=69, drone=62)

bass(bass_, 10, CHORDS["B"], "R...R.5.", vel=70, low=33, key=KEY)
bass(bass_, 18, CHORDS["storm"], "R...", vel=76, low=33, walk=False)

pad(accord, 2, CHORDS["A"], 57, 69, vel=40)

# ---------------------------------------------------------------- storm
# tremolo strings: low and soft all through, swelling as the storm comes close
pad(trem, 1, CHORDS["intro"], 38, 57, vel=56)
pad(trem, 2, CHORDS["A"] + "|" + CHORDS["B"], 45, 62, vel=48)
pad(trem, 18, CHORDS["storm"], 46, 65, vel=78)
trem.note(at(20), 2, 38, 52, gate=0.95)
trem.ramp(0, 4, 11, 0, 96)
trem.ramp(at(17), at(19), 11, 90, 127)
trem.ramp(at(19), at(20, 2), 11, 127, 0)

# timpani: a heartbeat at the phrase starts, a roll as the storm comes
timp.note(at(2), 1, 38, 70)
timp.note(at(6), 1, 43, 58)
timp.note(at(10), 1, 46, 72)
timp.note(at(14), 1, 46, 62)
timp.roll(at(17, 2), 2, 45, 30, 80)
timp.note(at(18), 1, 46, 92)
timp.roll(at(19), 4, 45, 50, 96)
timp.note(at(20), 1, 38, 64)

# wind: rises out of nothing, blows under everything, drops to nothing
for beat in range(0, at(20), 8):
    wind.note(beat, 8, 50, 80, gate=1.0, exact=True)
    wind.note(beat + 4, 8, 43, 70, gate=1.0, exact=True)
wind.note(at(20), 3, 45, 70, gate=1.0, exact=True)
wind.ramp(0, 6, 11, 0, 110)
wind.ramp(6, 12, 11, 110, 84)
wind.ramp(at(16), at(18), 11, 84, 122)
wind.ramp(at(18), at(20, 3), 11, 122, 0)

# thunder: far off in the A tune, close in the storm
for beat, v in ((at(5, 2), 54), (at(13), 50), (at(18), 78)):
    thunder.note(beat, 6, 31, v, gate=1.0, exact=True)
    boom.note(beat, 6, 29, v + 16, gate=1.0, exact=True)
    boom.note(beat + 0.5, 6, 33, v, gate=1.0, exact=True)

if __name__ == "__main__":
    # nothing is folded over the start: the loop sinks into silence over its last second
    main(song, at(21), loop=True, tail=3.0, fade=1.0)
