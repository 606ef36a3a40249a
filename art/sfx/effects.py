#!/usr/bin/env python3
"""barnstorm's sound effects, each one function that builds it from synth.py's pieces.

  effects.py OUTDIR [NAME ...]   writes OUTDIR/NAME.wav for each effect (default: all) and prints
                                 one line per effect for build.sh: NAME REVERB LOUDNESS

REVERB is how much of a small room build.sh adds (sox's reverberance, 0 for none); LOUDNESS is the
level build.sh sets the effect to: its loudest momentary loudness (EBU R128, a 400 ms window), in
LUFS. The music plays at -13.5 (the chase), -14.5 (the run) and -16.5 LUFS (the title), integrated;
every effect stays well below the music it plays over, the frequent ones (a jump, a landing, a leaf)
furthest, the rare ones that end a part of the game (the goal, the chase won, a death) nearest.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from synth import (  # noqa: E402
    at_peak, bandpass, curve, db, envelope, fade_edges, formants, gain, glottal, grains, highpass, lowpass,
    mix, modes, multiply, noise, note, oscillator, write_wav,
)


# ---------------------------------------------------------------- the animals


def jump_cow():
    """A heavy animal springing up: the hooves' scuff on the ground, a low grunt that rises ("hup"),
    and the air it pushes aside."""
    scuff = multiply(lowpass(noise(0.09, 11, "pink"), 900), envelope(0.09, 0.003, 0.025))
    thump = multiply(oscillator(curve([(0, 95), (0.06, 60)], 0.12), 0.12), envelope(0.12, 0.004, 0.035))
    pitch = curve([(0, 92), (0.05, 118), (0.2, 140)], 0.26)
    voice = glottal(pitch, 0.26, 12, jitter=0.04, breath=0.1, open_quotient=0.7)
    grunt = formants(voice, [(curve([(0, 420), (0.2, 560)], 0.26), 90, 0), (1000, 140, -6),
                             (2300, 220, -16)])
    grunt = multiply(lowpass(grunt, 4000), envelope(0.26, 0.02, 0.07, hold=0.06))
    whoosh = multiply(bandpass(noise(0.3, 13), curve([(0, 300), (0.25, 1100)], 0.3), 1.2),
                      envelope(0.3, 0.08, 0.08, hold=0.05))
    return mix(at_peak(scuff, 0.35), at_peak(thump, 0.6), at_peak(grunt, 0.9), at_peak(whoosh, 0.12),
               at=[0, 0, 0.015, 0.02])


def jump_chicken():
    """A light bird taking off: three quick beats of its wings, each a soft push of air, and a short
    cluck ("buk")."""
    def flap(seed, level, centre):
        air = lowpass(bandpass(noise(0.07, seed), centre, 0.9), 4500)
        push = lowpass(noise(0.07, seed + 1, "pink"), 450)
        body = mix(at_peak(air, 0.7), at_peak(push, 1.0))
        return at_peak(multiply(body, envelope(0.07, 0.008, 0.016)), level)
    pitch = curve([(0, 620), (0.02, 780), (0.07, 560)], 0.08)
    voice = glottal(pitch, 0.08, 21, jitter=0.03, breath=0.05, open_quotient=0.5)
    cluck = formants(voice, [(900, 160, 0), (1900, 220, -3), (3100, 300, -10)])
    cluck = multiply(cluck, envelope(0.08, 0.004, 0.02, hold=0.02))
    return mix(flap(22, 0.8, 1100), flap(24, 0.6, 1300), flap(26, 0.4, 1200), at_peak(cluck, 0.8),
               at=[0, 0.075, 0.15, 0.01])


def land():
    """Touching down on grass: a soft, low thud and a little earth."""
    thud = multiply(oscillator(curve([(0, 88), (0.05, 52)], 0.16), 0.16), envelope(0.16, 0.003, 0.045))
    earth = multiply(lowpass(noise(0.12, 31, "pink"), 700), envelope(0.12, 0.002, 0.03))
    grit = multiply(grains(0.09, 32, 300, band=(1500, 4500)), envelope(0.09, 0.002, 0.03))
    return mix(gain(thud, 0.9), gain(earth, 0.6), gain(grit, 0.25))


def death():
    """The animal caught at last: a blow, then a sighing fall of three steps and a long, wobbling
    last note (a muted horn), which sinks away under the fade to black."""
    blow = multiply(mix(modes([(140, 1.0, 0.09), (310, 0.5, 0.05)], 0.2, seed=41),
                        gain(lowpass(noise(0.2, 42, "pink"), 1200), 0.5)), envelope(0.2, 0.002, 0.05))
    steps = [("D4", 0.0, 0.26), ("C#4", 0.27, 0.26), ("C4", 0.54, 0.26)]
    horn = []
    at = []
    for name, start, length in steps:
        horn.append(muted_horn(note(name), length, wah=0.7))
        at.append(0.18 + start)
    last = curve([(0, note("B3")), (0.55, note("B3")), (1.1, note("B3") * 0.89)], 1.1)
    horn.append(muted_horn(last, 1.1, vibrato=(5.5, 0.35), decay=0.45))
    at.append(0.18 + 0.81)
    return mix(gain(blow, 0.7), *horn, at=[0] + at)


def muted_horn(freq, seconds, wah=0.4, vibrato=(0.0, 0.0), decay=0.12):
    """A saw through a low-pass that opens at the note's start and closes again ("wah"): a muted
    brass voice."""
    tone = mix(oscillator(freq, seconds, "saw", vibrato=vibrato),
               gain(oscillator(freq if not isinstance(freq, list) else [f * 1.004 for f in freq], seconds,
                               "saw", phase=0.3, vibrato=vibrato), 0.6))
    base = freq if isinstance(freq, (int, float)) else freq[0]
    cutoff = curve([(0, base * 1.5), (0.06, base * (2 + 6 * wah)), (seconds, base * 1.8)], seconds)
    return multiply(lowpass(tone, cutoff, 1.4), envelope(seconds, 0.025, decay, hold=seconds * 0.35))


# ---------------------------------------------------------------- what hits the animal


def hit_leaf():
    """A leaf brushing past: a soft, dry rustle and nothing more."""
    rustle = grains(0.3, 51, 320, length=0.005, band=(1800, 6500))
    air = lowpass(highpass(noise(0.3, 52), 2500, 0.7), 7000)
    body = mix(at_peak(rustle, 1.0), at_peak(air, 0.06))
    return multiply(body, envelope(0.3, 0.03, 0.07, hold=0.04))


def hit_tile():
    """A roof tile: a hard ceramic clack, and a chip of it bouncing off."""
    clack = modes([(1150, 1.0, 0.05), (2380, 0.7, 0.035), (3420, 0.5, 0.025), (4870, 0.3, 0.018),
                   (6100, 0.2, 0.012)], 0.3, seed=61)
    crack = multiply(highpass(noise(0.03, 62), 1500), envelope(0.03, 0.0005, 0.006))
    chip = modes([(1640, 0.5, 0.03), (3050, 0.4, 0.02), (5200, 0.2, 0.012)], 0.15, seed=63)
    blow = multiply(oscillator(curve([(0, 170), (0.04, 120)], 0.08), 0.08), envelope(0.08, 0.002, 0.02))
    return mix(clack, gain(crack, 0.6), gain(chip, 0.45), gain(blow, 0.6), at=[0, 0, 0.085, 0])


def hit_wood():
    """A big plank: a heavy, hollow wooden thunk (the hardest blow of the storm)."""
    body = modes([(112, 1.0, 0.14), (247, 0.8, 0.09), (415, 0.55, 0.065), (688, 0.35, 0.045),
                  (1030, 0.25, 0.03), (1470, 0.12, 0.02)], 0.5, strike=0.002, seed=71)
    thump = multiply(oscillator(curve([(0, 80), (0.06, 48)], 0.2), 0.2), envelope(0.2, 0.002, 0.06))
    knock = multiply(lowpass(noise(0.03, 72), 3200), envelope(0.03, 0.0005, 0.006))
    rattle = modes([(330, 0.35, 0.04), (760, 0.25, 0.03)], 0.12, seed=73)
    return mix(body, gain(thump, 0.9), gain(knock, 0.5), gain(rattle, 0.5), at=[0, 0, 0, 0.11])


def hit_stone():
    """A small stone: a short, hard knock."""
    knock = modes([(880, 1.0, 0.04), (1630, 0.6, 0.025), (2710, 0.4, 0.016), (3900, 0.2, 0.01)], 0.16,
                  strike=0.0008, seed=81)
    click = multiply(highpass(noise(0.012, 82), 2500), envelope(0.012, 0.0003, 0.002))
    blow = multiply(oscillator(curve([(0, 190), (0.03, 140)], 0.06), 0.06), envelope(0.06, 0.001, 0.015))
    return mix(knock, gain(click, 0.5), gain(blow, 0.5))


# ---------------------------------------------------------------- the sheepdog


def dog_voice(seed, seconds, start, peak, end, open_=(480, 800, 620)):
    """A dog's vocal burst: a rough pulse falling in pitch through a mouth that opens and closes."""
    pitch = curve([(0, start), (0.02, peak), (seconds * 0.85, end)], seconds)
    source = glottal(pitch, seconds, seed, jitter=0.07, breath=0.22, open_quotient=0.55)
    mouth = curve([(0, open_[0]), (0.03, open_[1]), (seconds, open_[2])], seconds)
    voice = formants(source, [(mouth, 180, 0), (curve([(0, 1150), (0.04, 1550), (seconds, 1300)], seconds),
                                                      240, -4), (2700, 400, -12), (3600, 500, -18)])
    return multiply(voice, envelope(seconds, 0.006, seconds * 0.25, hold=seconds * 0.3))


def bark():
    """The sheepdog's bark as it leaps: one sharp "wuff!"."""
    return lowpass(dog_voice(91, 0.17, 360, 560, 300), 6000)


def hit_dog():
    """The dog catching the animal: a snap of its jaws and a short growl."""
    snap = mix(multiply(lowpass(highpass(noise(0.025, 101), 1800), 7000), envelope(0.025, 0.0005, 0.004)),
               modes([(1900, 0.5, 0.012), (3300, 0.3, 0.008)], 0.05, seed=102))
    pitch = curve([(0, 120), (0.05, 135), (0.3, 95)], 0.32)
    source = glottal(pitch, 0.32, 103, jitter=0.18, breath=0.35, open_quotient=0.6)
    flutter = [0.6 + 0.4 * v for v in oscillator(curve([(0, 26), (0.3, 18)], 0.32), 0.32)]
    growl = lowpass(formants(source, [(520, 160, 0), (1350, 260, -6), (2500, 400, -14)]), 5000)
    growl = multiply(multiply(growl, flutter), envelope(0.32, 0.02, 0.08, hold=0.1))
    thump = multiply(oscillator(curve([(0, 120), (0.05, 70)], 0.1), 0.1), envelope(0.1, 0.002, 0.025))
    return mix(at_peak(snap, 0.45), at_peak(growl, 1.0), at_peak(thump, 0.5), at=[0, 0.03, 0])


# ---------------------------------------------------------------- the run's two ends


def bell(freq, seconds, level=1.0, decay=0.5):
    """A bright mallet bell: a few partials, the higher dying first."""
    return gain(modes([(freq, 1.0, decay), (freq * 2.0, 0.45, decay * 0.5), (freq * 3.0, 0.12, decay * 0.3),
                       (freq * 4.07, 0.18, decay * 0.18), (freq * 5.43, 0.06, decay * 0.1)], seconds,
                      strike=0.001, seed=int(freq)), level)


def goal():
    """Past the 10 000 mark: a quick rising arpeggio in A major (the run's own key) that rings on."""
    notes = [("A4", 0.0), ("C#5", 0.07), ("E5", 0.14), ("A5", 0.21), ("C#6", 0.28)]
    bells = [bell(note(n), 1.2 - t, level=0.55 + 0.1 * i, decay=0.35 + 0.1 * i) for i, (n, t) in enumerate(notes)]
    shimmer = multiply(highpass(noise(0.9, 111), 6000), envelope(0.9, 0.25, 0.2, hold=0.1))
    return mix(*bells, gain(shimmer, 0.04), at=[t for _, t in notes] + [0.1])


def victory():
    """Sixty seconds outlasted: a short fanfare, "ta-ta-ta taaa", landing on E major over the chase's
    E minor, with a timpani stroke beneath the last chord."""
    def brass(freq, seconds, level, hold):
        tone = mix(oscillator(freq, seconds, "saw", vibrato=(5.0, 0.12 if seconds > 0.4 else 0.0)),
                   gain(oscillator(freq * 1.003, seconds, "saw", phase=0.5), 0.7))
        base = freq
        cutoff = curve([(0, base * 2), (0.04, base * 7), (seconds, base * 3)], seconds)
        return gain(multiply(lowpass(tone, cutoff, 0.9), envelope(seconds, 0.012, 0.25, hold=hold)), level)
    b = note("B4")
    pickups = [brass(b, 0.13, 0.7, 0.05), brass(b, 0.13, 0.7, 0.05), brass(b, 0.13, 0.75, 0.05)]
    chord = [brass(note("E5"), 1.3, 0.8, 0.55), brass(note("B4"), 1.3, 0.45, 0.55),
             brass(note("G#4"), 1.3, 0.45, 0.55), brass(note("E4"), 1.3, 0.35, 0.55)]
    timpani = mix(modes([(note("E2"), 1.0, 0.5), (note("E2") * 1.5, 0.4, 0.3), (note("E2") * 1.98, 0.25, 0.2)],
                        1.2, strike=0.003, seed=121),
                  gain(multiply(lowpass(noise(0.1, 122), 800), envelope(0.1, 0.001, 0.02)), 0.4))
    last = 0.48
    return mix(*pickups, *chord, gain(timpani, 0.7), at=[0, 0.16, 0.32] + [last] * 4 + [last])


# ---------------------------------------------------------------- the menus (over the title's D minor)


def menu_move():
    """The cursor moving: a small, soft wooden tick."""
    tick = modes([(note("A5"), 1.0, 0.025), (note("A5") * 2.76, 0.25, 0.01)], 0.08, strike=0.0008, seed=131)
    return fade_edges(tick, 0.0005, 0.01)


def menu_confirm():
    """A choice made: two notes rising a fourth, A to D."""
    first = bell(note("A5"), 0.3, level=0.7, decay=0.12)
    second = bell(note("D6"), 0.4, level=0.9, decay=0.18)
    return fade_edges(mix(first, second, at=[0, 0.065]), 0.0005, 0.02)


# name: (build, reverberance, loudest momentary loudness in LUFS)
EFFECTS = {
    "jump-cow": (jump_cow, 15, -24.0),
    "jump-chicken": (jump_chicken, 15, -25.0),
    "land": (land, 0, -26.0),
    "hit-leaf": (hit_leaf, 10, -27.0),
    "hit-tile": (hit_tile, 20, -22.0),
    "hit-wood": (hit_wood, 20, -20.0),
    "hit-stone": (hit_stone, 15, -23.0),
    "hit-dog": (hit_dog, 15, -20.0),
    "bark": (bark, 25, -20.0),
    "death": (death, 35, -19.5),
    "goal": (goal, 30, -19.5),
    "victory": (victory, 35, -18.0),
    "menu-move": (menu_move, 0, -27.0),
    "menu-confirm": (menu_confirm, 15, -24.0),
}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    names = sys.argv[2:] or list(EFFECTS)
    for name in names:
        if name not in EFFECTS:
            sys.exit("effects.py: no effect %s (%s)" % (name, ", ".join(EFFECTS)))
        build, reverb, loudness = EFFECTS[name]
        sound = build()
        top = max(abs(v) for v in sound) or 1.0
        write_wav(os.path.join(out, name + ".wav"), [v * 0.5 / top for v in sound])
        print(name, reverb, loudness)


if __name__ == "__main__":
    main()
