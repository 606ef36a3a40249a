"""Small score toolkit for the barnstorm soundtrack.

Melodies are written in a subset of ABC notation (one voice per call),
accompaniment is generated from chord-symbol progressions with a few
idiomatic patterns (guitar strums, banjo rolls, bass lines, pads, drums).
Everything ends up in a type-1 standard MIDI file rendered by fluidsynth.

Only the python3 standard library is used.
"""

import random
import re
import struct
from fractions import Fraction

PPQ = 480

# ---------------------------------------------------------------------------
# pitch helpers

LETTER_PC = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
NOTE_RE = re.compile(r"^([A-G])([#b]?)(-?\d)$")

MODE_OFFSET = {
    "": 0, "maj": 0, "ion": 0, "dor": 2, "phr": 4, "lyd": 5, "mix": 7,
    "m": 9, "min": 9, "aeo": 9, "loc": 11,
}
# parent major key pitch class -> number of sharps (negative = flats)
SIG_COUNT = {0: 0, 7: 1, 2: 2, 9: 3, 4: 4, 11: 5, 6: 6,
             1: -5, 8: -4, 3: -3, 10: -2, 5: -1}
SHARP_ORDER = "FCGDAEB"
FLAT_ORDER = "BEADGCF"


def pitch(name):
    """'A4' -> 69, 'F#3' -> 54, 'Bb2' -> 46."""
    m = NOTE_RE.match(name)
    if not m:
        raise ValueError("bad note name %r" % name)
    pc = LETTER_PC[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + pc


def parse_key(key):
    """Return (tonic_pc, scale_pcs, {letter: accidental}) for 'D', 'Em', 'Bb', 'Edor'..."""
    m = re.match(r"^([A-G])([#b]?)(.*)$", key.strip())
    if not m:
        raise ValueError("bad key %r" % key)
    tonic = (LETTER_PC[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]) % 12
    mode = m.group(3).strip().lower()[:3]
    if mode not in MODE_OFFSET:
        raise ValueError("bad mode in key %r" % key)
    parent = (tonic - MODE_OFFSET[mode]) % 12
    count = SIG_COUNT[parent]
    acc = {}
    if count > 0:
        for letter in SHARP_ORDER[:count]:
            acc[letter] = 1
    elif count < 0:
        for letter in FLAT_ORDER[:-count]:
            acc[letter] = -1
    major = [0, 2, 4, 5, 7, 9, 11]
    scale = sorted((parent + i) % 12 for i in major)
    return tonic, scale, acc


# ---------------------------------------------------------------------------
# chords

CHORD_QUALITY = {
    "": [0, 4, 7], "m": [0, 3, 7], "7": [0, 4, 7, 10], "m7": [0, 3, 7, 10],
    "maj7": [0, 4, 7, 11], "sus4": [0, 5, 7], "sus2": [0, 2, 7], "5": [0, 7],
    "dim": [0, 3, 6], "dim7": [0, 3, 6, 9], "aug": [0, 4, 8], "6": [0, 4, 7, 9],
    "m6": [0, 3, 7, 9], "add9": [0, 4, 7, 14], "7sus4": [0, 5, 7, 10],
    "m7b5": [0, 3, 6, 10], "9": [0, 4, 7, 10, 14], "madd9": [0, 3, 7, 14],
}
CHORD_RE = re.compile(r"^([A-G])([#b]?)([a-z0-9]*)(?:/([A-G])([#b]?))?$")


class Chord:
    def __init__(self, symbol):
        m = CHORD_RE.match(symbol)
        if not m or m.group(3) not in CHORD_QUALITY:
            raise ValueError("bad chord symbol %r" % symbol)
        self.symbol = symbol
        self.root = (LETTER_PC[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]) % 12
        self.intervals = CHORD_QUALITY[m.group(3)]
        self.pcs = sorted(set((self.root + i) % 12 for i in self.intervals))
        if m.group(4):
            self.bass = (LETTER_PC[m.group(4)] + {"#": 1, "b": -1, "": 0}[m.group(5)]) % 12
        else:
            self.bass = self.root
        self.fifth = (self.root + 7) % 12 if 7 in self.intervals else (self.root + self.intervals[-1]) % 12

    def third(self):
        for i in self.intervals:
            if i in (3, 4):
                return (self.root + i) % 12
        return None

    def __repr__(self):
        return "Chord(%s)" % self.symbol


def progression(text, beats_per_bar=4):
    """'D | G D | Bm . | A7' -> list of (start_beat, length_beats, Chord).

    Chords inside a bar share it equally; '.' extends the previous chord.
    """
    out = []
    bars = [b.strip() for b in text.replace("\n", " ").split("|")]
    bars = [b for b in bars if b]
    for bi, bar in enumerate(bars):
        toks = bar.split()
        share = Fraction(beats_per_bar, len(toks))
        for ti, tok in enumerate(toks):
            start = bi * beats_per_bar + ti * share
            if tok == ".":
                s, l, c = out[-1]
                out[-1] = (s, l + share, c)
            else:
                out.append((Fraction(start), share, Chord(tok)))
    return out


def chord_at(prog, beat):
    for s, l, c in prog:
        if s <= beat < s + l:
            return c
    return prog[-1][2]


def close_voicing(chord, low, high, prev=None, drop_fifth=False):
    """Chord tones between low..high (MIDI), nearest to the previous voicing."""
    pcs = list(chord.pcs)
    if drop_fifth and len(pcs) > 3:
        pcs = [p for p in pcs if p != (chord.root + 7) % 12]
    cands = []
    # every inversion: start with each chord tone as the lowest note
    for start in range(low, low + 12):
        if start % 12 not in pcs:
            continue
        v = [start]
        need = [p for p in pcs if p != start % 12]
        n = start
        while need:
            n += 1
            if n % 12 in need:
                v.append(n)
                need.remove(n % 12)
        if v[-1] <= high:
            cands.append(v)
    if not cands:
        raise ValueError("no voicing for %s in %d..%d" % (chord.symbol, low, high))
    if prev is None:
        mid = (low + high) / 2.0
        return min(cands, key=lambda v: abs(sum(v) / len(v) - mid))
    def dist(v):
        return sum(min(abs(a - b) for b in prev) for a in v) + abs(sum(v) / len(v) - sum(prev) / len(prev))
    return min(cands, key=dist)


GUITAR_STRINGS = [40, 45, 50, 55, 59, 64]  # E2 A2 D3 G3 B3 E4


def guitar_voicing(chord, max_pos=9):
    """A playable-looking six-string voicing (low to high) for a chord."""
    need = set(chord.pcs)
    third = chord.third()
    best = None
    for pos in range(0, max_pos + 1):
        frets = list(range(0, 4)) if pos == 0 else list(range(pos, pos + 4))
        for bs in range(0, 3):
            f = [f for f in frets if (GUITAR_STRINGS[bs] + f) % 12 == chord.bass]
            if f:
                break
        else:
            continue
        notes = [GUITAR_STRINGS[bs] + f[0]]
        covered = {chord.bass}
        # like the usual barre shapes: fifth and octave above the bass first,
        # then the third, then whatever else the chord needs
        wish = [chord.fifth, chord.root, third, chord.fifth, chord.root]
        for k, s in enumerate(range(bs + 1, 6)):
            opts = [GUITAR_STRINGS[s] + fr for fr in frets
                    if (GUITAR_STRINGS[s] + fr) % 12 in need]
            if not opts:
                continue
            fresh = [o for o in opts if o % 12 not in covered]
            wanted = [o for o in opts if o % 12 == wish[k]]
            if len(notes) >= 3 and fresh:
                n = fresh[0]
            elif wanted:
                n = wanted[0]
            else:
                n = fresh[0] if fresh else opts[0]
            notes.append(n)
            covered.add(n % 12)
        missing = len(need - covered)
        skipped = (6 - bs) - len(notes)
        score = missing * 10 + pos * 2 + bs + (0 if third is None or third in covered else 20)
        score += skipped * 6
        if len(notes) > 1 and notes[1] % 12 != chord.fifth:
            score += 5
        if len(notes) < 4:
            score += 15
        if best is None or score < best[0]:
            best = (score, notes)
    return best[1]


# ---------------------------------------------------------------------------
# ABC subset parser

ABC_TOKEN = re.compile(
    r"(?P<deco>![^!]+!)"
    r"|(?P<tuplet>\((?P<tn>\d))"
    r"|(?P<grace>\{[^}]*\})"
    r"|(?P<cstart>\[)"
    r"|(?P<cend>\](?P<cdur>\d*/*\d*))"
    r"|(?P<note>(?P<stacc>\.)?(?P<acc>\^\^|\^|__|_|=)?(?P<letter>[A-Ga-g])(?P<oct>[,']*)(?P<dur>\d*/*\d*))"
    r"|(?P<rest>[zx](?P<rdur>\d*/*\d*))"
    r"|(?P<tie>-)"
    r"|(?P<broken>[<>])"
    r"|(?P<bar>:*\|+[\]:]*|\[\|)"
    r"|(?P<space>\s+)"
)

DYNAMICS = {"ppp": 30, "pp": 42, "p": 55, "mp": 68, "mf": 80, "f": 94, "ff": 108, "fff": 120}


def abc_duration(text):
    if not text:
        return Fraction(1)
    m = re.match(r"^(\d*)(/*)(\d*)$", text)
    num = int(m.group(1)) if m.group(1) else 1
    slashes = len(m.group(2))
    if m.group(3):
        den = int(m.group(3))
    else:
        den = 2 ** slashes if slashes else 1
    return Fraction(num, den)


def abc_pitch(letter, acc, octs, keyacc, baracc):
    base = 60 if letter.isupper() else 72
    L = letter.upper()
    p = base + LETTER_PC[L]
    p += 12 * octs.count("'") - 12 * octs.count(",")
    key_id = (L, p // 12)
    if acc:
        a = {"^": 1, "^^": 2, "_": -1, "__": -2, "=": 0}[acc]
        baracc[key_id] = a
    elif key_id in baracc:
        a = baracc[key_id]
    else:
        a = keyacc.get(L, 0)
    return p + a


def parse_abc(text, key="C", unit=Fraction(1, 8), bar_beats=4, vel=80):
    """Parse one ABC voice. Returns list of (start_beats, len_beats, [pitches], vel, gate).

    Beats are quarter notes.  Bar lines are checked against bar_beats.
    """
    text = re.sub(r"%[^\n]*", "", text)
    _, _, keyacc = parse_key(key)
    unit_beats = Fraction(unit) * 4
    pos = Fraction(0)
    bar_start = Fraction(0)
    bar_no = 1
    baracc = {}
    out = []
    chord = None
    tuplet_left = 0
    tuplet_factor = Fraction(1)
    tie_pending = False
    accent = 0
    dyn = vel
    broken = None
    grace = []
    i = 0
    while i < len(text):
        m = ABC_TOKEN.match(text, i)
        if not m:
            raise ValueError("ABC parse error near %r" % text[i:i + 20])
        i = m.end()
        kind = m.lastgroup
        if m.group("space"):
            continue
        if m.group("deco"):
            d = m.group("deco")[1:-1]
            if d in DYNAMICS:
                dyn = DYNAMICS[d]
            elif d in (">", "accent"):
                accent = 14
            else:
                raise ValueError("unknown decoration %r" % d)
            continue
        if m.group("tuplet"):
            n = int(m.group("tn"))
            tuplet_left = n
            tuplet_factor = Fraction({2: 3, 3: 2, 4: 3, 5: 2, 6: 2, 7: 2}[n], n)
            continue
        if m.group("grace"):
            inner = m.group("grace")[1:-1]
            for gm in re.finditer(r"(\^\^|\^|__|_|=)?([A-Ga-g])([,']*)", inner):
                grace.append(abc_pitch(gm.group(2), gm.group(1), gm.group(3), keyacc, baracc))
            continue
        if m.group("cstart"):
            chord = []
            continue
        if m.group("bar"):
            if pos != bar_start and pos - bar_start != bar_beats:
                raise ValueError("bar %d has %s beats, expected %d" % (bar_no, pos - bar_start, bar_beats))
            if pos != bar_start:
                bar_no += 1
            bar_start = pos
            baracc = {}
            continue
        if m.group("tie"):
            tie_pending = True
            continue
        if m.group("broken"):
            broken = m.group("broken")
            continue
        if m.group("note") and chord is not None:
            p = abc_pitch(m.group("letter"), m.group("acc"), m.group("oct"), keyacc, baracc)
            chord.append((p, abc_duration(m.group("dur")), bool(m.group("stacc"))))
            continue
        # a sounding event: a note, a finished chord, or a rest
        if m.group("cend"):
            pitches = [c[0] for c in chord]
            dur = chord[0][1] * abc_duration(m.group("cdur")) if m.group("cdur") else chord[0][1]
            stacc = chord[0][2]
            chord = None
            is_rest = False
        elif m.group("note"):
            pitches = [abc_pitch(m.group("letter"), m.group("acc"), m.group("oct"), keyacc, baracc)]
            dur = abc_duration(m.group("dur"))
            stacc = bool(m.group("stacc"))
            is_rest = False
        else:
            pitches = []
            dur = abc_duration(m.group("rdur"))
            stacc = False
            is_rest = True
        length = dur * unit_beats
        if tuplet_left:
            length *= tuplet_factor
            tuplet_left -= 1
        if broken:
            # previous event was lengthened/shortened by the broken-rhythm mark
            prev = out[-1]
            f = Fraction(1, 2) * prev[1]
            if broken == ">":
                out[-1] = (prev[0], prev[1] + f) + prev[2:]
                pos += f
                length -= f
            else:
                out[-1] = (prev[0], prev[1] - f) + prev[2:]
                pos -= f
                length += f
            broken = None
        if is_rest:
            pos += length
            tie_pending = False
            continue
        if tie_pending and out and out[-1][2] == pitches and out[-1][0] + out[-1][1] == pos:
            s, l, ps, v, g = out[-1]
            out[-1] = (s, l + length, ps, v, 0.97 if not stacc else 0.5)
        else:
            v = min(127, dyn + accent)
            if grace:
                gl = min(Fraction(1, 8), length / 3)
                for gp in grace:
                    out.append((pos, gl, [gp], max(1, v - 12), 0.9))
                out.append((pos + gl, length - gl, pitches, v, 0.5 if stacc else 0.92))
            else:
                out.append((pos, length, pitches, v, 0.5 if stacc else 0.92))
        grace = []
        accent = 0
        tie_pending = False
        pos += length
    if pos != bar_start and pos - bar_start != bar_beats:
        raise ValueError("last bar %d has %s beats, expected %d" % (bar_no, pos - bar_start, bar_beats))
    return out, pos


# ---------------------------------------------------------------------------
# MIDI file

def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


DRUM = {
    "kick": 36, "kick2": 35, "snare": 38, "snare2": 40, "rim": 37, "clap": 39,
    "hh": 42, "ohh": 46, "pedal": 44, "ride": 51, "bell": 53, "crash": 49,
    "crash2": 57, "splash": 55, "china": 52, "tom1": 50, "tom2": 48, "tom3": 47,
    "tom4": 45, "ftom": 43, "ftom2": 41, "tamb": 54, "cowbell": 56, "shaker": 70,
    "vibraslap": 58, "bongo": 60,
}


class Part:
    def __init__(self, song, name, channel, program, bank=0, volume=100, pan=64,
                 reverb=40, chorus=0, human=(6, 6), seed=None):
        self.song = song
        self.name = name
        self.channel = channel
        self.notes = []   # (tick, dur, pitch, vel)
        self.ctrl = []    # (tick, bytes)
        self.rng = random.Random(seed if seed is not None else name)
        self.human = human
        self.transpose = 0
        t = 0
        if channel != 9:
            self.ctrl.append((t, bytes([0xB0 | channel, 0, bank])))
        self.ctrl.append((t, bytes([0xC0 | channel, program])))
        self.ctrl.append((t, bytes([0xB0 | channel, 7, volume])))
        self.ctrl.append((t, bytes([0xB0 | channel, 10, pan])))
        self.ctrl.append((t, bytes([0xB0 | channel, 91, reverb])))
        self.ctrl.append((t, bytes([0xB0 | channel, 93, chorus])))
        self.ctrl.append((t, bytes([0xB0 | channel, 11, 127])))
        self.ctrl.append((t, bytes([0xE0 | channel, 0x00, 0x40])))

    # --- raw events -------------------------------------------------------
    def tick(self, beat):
        return self.song.tick(beat)

    def note(self, beat, length, p, vel, gate=0.92, exact=False):
        """Note at a beat position (quarter notes from the song's bar 1)."""
        t = self.tick(beat)
        d = max(10, int(round(float(length) * PPQ * gate)))
        if not exact and self.human:
            t += self.rng.randint(-self.human[0], self.human[0])
            # nothing may sound before the first downbeat (loops start there)
            t = max(t, self.tick(0)) if beat >= 0 else t
            vel += self.rng.randint(-self.human[1], self.human[1])
        vel = max(1, min(127, int(vel)))
        self.notes.append((max(0, t), d, p + self.transpose, vel))

    def cc(self, beat, num, val):
        self.ctrl.append((self.tick(beat), bytes([0xB0 | self.channel, num, max(0, min(127, int(val)))])))

    def ramp(self, beat0, beat1, num, v0, v1, steps=None):
        steps = steps or max(2, int((beat1 - beat0) * 4))
        for k in range(steps + 1):
            b = beat0 + (beat1 - beat0) * Fraction(k, steps)
            self.cc(b, num, v0 + (v1 - v0) * k / steps)

    def program(self, beat, prog, bank=0):
        t = self.tick(beat)
        self.ctrl.append((t, bytes([0xB0 | self.channel, 0, bank])))
        self.ctrl.append((t, bytes([0xC0 | self.channel, prog])))

    # --- higher level -----------------------------------------------------
    def abc(self, bar, text, key="C", unit=Fraction(1, 8), vel=80, transpose=0,
            gate=None, accents=True, octave=0, diatonic=0, vel_scale=1.0,
            under=None):
        """Write an ABC line starting at a 1-based bar number. Returns next bar.

        diatonic shifts every note by scale steps of the key (-2: a third
        below) to make a parallel harmony part from the same line.

        under, a progression starting at the same bar, turns the line into a
        harmony part below the written tune: notes on the beat or a beat long
        take the nearest chord tone at least a minor third below, the quick
        notes between move a third below in the key."""
        bb = self.song.beats_per_bar
        events, length = parse_abc(text, key, unit, bb, vel)
        scale = parse_key(key)[1]
        prog = progression(under, bb) if under else None
        start = (bar - 1) * bb
        for s, l, ps, v, g in events:
            if accents:
                inbar = s % bb
                if inbar == 0:
                    v += 8
                elif inbar == int(inbar):
                    v += 3
                elif (inbar * 2) != int(inbar * 2):
                    v -= 4
            for p in ps:
                if prog is not None:
                    c = chord_at(prog, s)
                    if s == int(s) or l >= 1:
                        p = max(q for q in range(p - 9, p - 2) if q % 12 in c.pcs)
                    else:
                        p = diatonic_shift(p, scale, -2)
                p = diatonic_shift(p, scale, diatonic)
                self.note(start + s, l, p + transpose + 12 * octave, v * vel_scale,
                          gate if gate is not None and g > 0.9 else g)
        return bar + int(length // bb)

    def roll(self, beat, length, p, v0, v1, rate=8):
        """Timpani/snare style roll: rate notes per beat, velocity ramp v0->v1."""
        n = max(1, int(length * rate))
        for k in range(n):
            v = v0 + (v1 - v0) * k / max(1, n - 1)
            self.note(beat + Fraction(k, rate), Fraction(1, rate), p, v, gate=1.6)

    def drums(self, bar, pattern, vel=90, bars=1):
        """pattern: {'kick': 'x...x...', ...}; x normal, X accent, o ghost, f flam."""
        bb = self.song.beats_per_bar
        for b in range(bars):
            start = (bar - 1 + b) * bb
            for name, grid in pattern.items():
                grid = grid.replace(" ", "").replace("|", "")
                step = Fraction(bb, len(grid))
                for k, ch in enumerate(grid):
                    if ch == ".":
                        continue
                    v = {"x": vel, "X": min(127, vel + 22), "o": vel - 38, "f": vel}[ch]
                    nb = start + step * k
                    self.note(nb, step, DRUM[name], v, gate=0.9)


class Song:
    def __init__(self, bpm, beats_per_bar=4, preroll_beats=4, sample_rate=44100):
        self.bpm = bpm
        self.beats_per_bar = beats_per_bar
        self.preroll_beats = preroll_beats
        self.sample_rate = sample_rate
        self.parts = []
        self.tempo_changes = []   # (beat, bpm) after the start
        self.harmony = []         # (start_beat, progression) as written by the generators

    def tick(self, beat):
        return int(round((Fraction(beat) + self.preroll_beats) * PPQ))

    def part(self, *a, **kw):
        p = Part(self, *a, **kw)
        self.parts.append(p)
        return p

    def tempo(self, beat, bpm):
        self.tempo_changes.append((Fraction(beat), bpm))

    def seconds(self, beat):
        """Time of a beat position (after the pre-roll) in seconds from file start."""
        changes = sorted(self.tempo_changes)
        t = self.preroll_beats * 60.0 / self.bpm
        cur_bpm = self.bpm
        cur = Fraction(0)
        for b, bpm in changes:
            if b >= beat:
                break
            t += float(b - cur) * 60.0 / cur_bpm
            cur, cur_bpm = b, bpm
        return t + float(beat - cur) * 60.0 / cur_bpm

    def samples(self, beat):
        return int(round(self.seconds(beat) * self.sample_rate))

    def write(self, path, end_beat, tail_seconds=5.0, only=None):
        tracks = []
        tempo_events = [(0, b"\xff\x51\x03" + struct.pack(">I", int(round(60e6 / self.bpm)))[1:])]
        for b, bpm in self.tempo_changes:
            tempo_events.append((self.tick(b), b"\xff\x51\x03" + struct.pack(">I", int(round(60e6 / bpm)))[1:]))
        # a final harmless controller keeps the renderer going while tails ring
        last_bpm = sorted(self.tempo_changes)[-1][1] if self.tempo_changes else self.bpm
        end_tick = self.tick(end_beat) + int(tail_seconds * last_bpm / 60.0 * PPQ)
        tempo_events.append((end_tick, bytes([0xBF, 110, 0])))
        tracks.append(tempo_events)
        for part in self.parts:
            if only and part.name not in only:
                continue
            ev = []
            for t, data in part.ctrl:
                ev.append((t, 0, data))
            notes = sorted(part.notes)
            # avoid overlapping notes of the same pitch on one channel
            last_end = {}
            fixed = []
            for t, d, p, v in notes:
                if p in last_end:
                    idx = last_end[p]
                    pt, pd, pp, pv = fixed[idx]
                    if pt + pd > t - 2:
                        fixed[idx] = (pt, max(5, t - 2 - pt), pp, pv)
                fixed.append((t, d, p, v))
                last_end[p] = len(fixed) - 1
            for t, d, p, v in fixed:
                if not 0 <= p <= 127:
                    raise ValueError("%s: pitch %d out of range" % (part.name, p))
                ev.append((t, 2, bytes([0x90 | part.channel, p, v])))
                ev.append((t + d, 1, bytes([0x80 | part.channel, p, 0])))
            ev.sort(key=lambda e: (e[0], e[1]))
            tracks.append([(t, data) for t, _, data in ev])
        out = bytearray(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ))
        for evs in tracks:
            body = bytearray()
            last = 0
            for t, data in sorted(evs, key=lambda e: e[0]):
                body += varlen(t - last) + data
                last = t
            body += b"\x00\xff\x2f\x00"
            out += b"MTrk" + struct.pack(">I", len(body)) + body
        with open(path, "wb") as f:
            f.write(out)


# ---------------------------------------------------------------------------
# accompaniment generators.  All take a 1-based start bar and a progression
# text (see progression()).


def _bar_iter(song, bar, prog_text):
    prog = progression(prog_text, song.beats_per_bar)
    start = (bar - 1) * song.beats_per_bar
    song.harmony.append((start, prog))
    return prog, start


def strum(part, bar, prog_text, pattern="B.DuA.Du", vel=72, spread=Fraction(1, 40)):
    """Acoustic guitar: B bass note, A alternate bass, D down strum, d light
    down strum (top strings), u up strum, x muted chop, '.' let ring.
    The pattern covers one bar and repeats."""
    song = part.song
    prog, start = _bar_iter(song, bar, prog_text)
    total = prog[-1][0] + prog[-1][1]
    step = Fraction(song.beats_per_bar, len(pattern))
    events = []
    b = Fraction(0)
    k = 0
    while b < total:
        ch = pattern[k % len(pattern)]
        if ch != ".":
            events.append((b, ch))
        b += step
        k += 1
    for i, (b, ch) in enumerate(events):
        c = chord_at(prog, b)
        nxt = events[i + 1][0] if i + 1 < len(events) else total
        length = nxt - b
        v = guitar_voicing(c)
        if ch == "B":
            part.note(start + b, length, v[0], vel + 4)
        elif ch == "A":
            fifth = [n for n in v[1:3] if n % 12 == c.fifth]
            part.note(start + b, length, fifth[0] if fifth else v[0] + 7, vel)
        elif ch in "Dd":
            notes = v if ch == "D" else v[-4:]
            for j, n in enumerate(notes):
                part.note(start + b + spread * j, length - spread * j, n, vel + (6 if ch == "D" else -4) - j)
        elif ch == "u":
            for j, n in enumerate(reversed(v[-4:])):
                part.note(start + b + spread * j, length - spread * j, n, vel - 12)
        elif ch == "x":
            for j, n in enumerate(v[-5:]):
                part.note(start + b + spread * j / 2, Fraction(1, 8), n, vel - 20, gate=1)


def power(part, bar, prog_text, pattern="XxxxXxxx", vel=90, octave=0, low=40):
    """Rock power chords (root, fifth, octave).  X accent, x palm-mute chug,
    L long ring until next hit, '.' rest."""
    song = part.song
    prog, start = _bar_iter(song, bar, prog_text)
    total = prog[-1][0] + prog[-1][1]
    step = Fraction(song.beats_per_bar, len(pattern))
    b = Fraction(0)
    k = 0
    hits = []
    while b < total:
        ch = pattern[k % len(pattern)]
        if ch != ".":
            hits.append((b, ch))
        b += step
        k += 1
    for i, (b, ch) in enumerate(hits):
        c = chord_at(prog, b)
        root = low + (c.bass - low) % 12 + 12 * octave
        nxt = hits[i + 1][0] if i + 1 < len(hits) else total
        if ch == "X":
            notes, length, v, g = [root, root + 7, root + 12], nxt - b, vel + 8, 0.95
        elif ch == "L":
            notes, length, v, g = [root, root + 7, root + 12], nxt - b, vel + 4, 0.98
        else:
            notes, length, v, g = [root, root + 7], step, vel - 10, 0.55
        for n in notes:
            part.note(start + b, length, n, v, gate=g)


def bass(part, bar, prog_text, pattern="R.5.", vel=88, low=36, key=None, walk=True):
    """Bass line: R root, 5 fifth, o octave, 3 third, '.' hold.  With walk,
    the last slot before a chord change approaches the next root."""
    song = part.song
    prog, start = _bar_iter(song, bar, prog_text)
    total = prog[-1][0] + prog[-1][1]
    scale = parse_key(key)[1] if key else None
    step = Fraction(song.beats_per_bar, len(pattern))
    hits = []
    b = Fraction(0)
    k = 0
    while b < total:
        ch = pattern[k % len(pattern)]
        if ch != ".":
            hits.append((b, ch))
        b += step
        k += 1
    for i, (b, ch) in enumerate(hits):
        c = chord_at(prog, b)
        root = low + (c.bass - low) % 12
        nxt = hits[i + 1][0] if i + 1 < len(hits) else total
        length = nxt - b
        if ch == "R":
            n = root
        elif ch == "5":
            n = root + 7 if root + 7 <= low + 14 else root - 5
            n = low + (c.fifth - low) % 12 if c.fifth is not None else n
            if n < root and root - n < 5:
                n += 12
        elif ch == "o":
            n = root + 12
        elif ch == "3":
            t3 = c.third()
            n = root + ((t3 - root) % 12 if t3 is not None else 7)
        else:
            raise ValueError("bad bass pattern char %r" % ch)
        v = vel + (6 if b % song.beats_per_bar == 0 else 0)
        # walk into a chord change
        if walk and i + 1 < len(hits) and b + length >= 0:
            nc = chord_at(prog, hits[i + 1][0])
            if nc is not c and nc.bass != c.bass and i + 1 < len(hits):
                target = low + (nc.bass - low) % 12
                below = target - 2 if (scale is None or (target - 2) % 12 in scale) else target - 1
                above = target + 2 if (scale is None or (target + 2) % 12 in scale) else target + 1
                n = below if abs(below - n) <= abs(above - n) else above
        part.note(start + b, length, n, v, gate=0.85)


def pad(part, bar, prog_text, low=55, high=74, vel=60, rhythm=None, gate=0.98):
    """Sustained chords with smooth voice leading; rhythm is an optional
    per-bar pattern ('x' hit, '.' hold, '-' rest) for stabs/offbeats."""
    song = part.song
    prog, start = _bar_iter(song, bar, prog_text)
    prev = None
    if rhythm is None:
        for s, l, c in prog:
            v = close_voicing(c, low, high, prev)
            prev = v
            for n in v:
                part.note(start + s, l, n, vel, gate=gate)
        return
    total = prog[-1][0] + prog[-1][1]
    step = Fraction(song.beats_per_bar, len(rhythm))
    hits = []
    b = Fraction(0)
    k = 0
    while b < total:
        ch = rhythm[k % len(rhythm)]
        if ch in "xX":
            hits.append([b, step, ch])
        elif ch == "." and hits:
            hits[-1][1] += step
        b += step
        k += 1
    for b, l, ch in hits:
        c = chord_at(prog, b)
        v = close_voicing(c, low, high, prev)
        prev = v
        for n in v:
            part.note(start + b, l, n, vel + (12 if ch == "X" else 0), gate=gate)


BANJO_ROLLS = {
    "forward": "0123012303120312",     # indices into [low, mid, high, drone]
    "alt": "0231023102310231",
    "reverse": "2103210321032103",
    "square": "0132013201320132",
}


def banjo(part, bar, prog_text, key, roll="forward", vel=70, low=55, high=76, drone=None,
          per_beat=2):
    """Three-finger banjo rolls over chord tones with a high drone string."""
    song = part.song
    prog, start = _bar_iter(song, bar, prog_text)
    total = prog[-1][0] + prog[-1][1]
    tonic = parse_key(key)[0]
    if drone is None:
        drone = 67 + (tonic - 7) % 12   # 5th string tuned to the key's tonic, G4..F#5
    pat = BANJO_ROLLS.get(roll, roll)
    step = Fraction(1, per_beat)
    b = Fraction(0)
    k = 0
    prev = None
    while b < total:
        c = chord_at(prog, b)
        v = close_voicing(c, low, high, prev)
        prev = v
        voices = [v[0], v[len(v) // 2], v[-1], drone]
        idx = int(pat[k % len(pat)])
        accent = 10 if (b * per_beat) % (2 * per_beat) == 0 else 0
        part.note(start + b, step * 3, voices[idx], vel + accent, gate=0.9)
        b += step
        k += 1


def diatonic_shift(p, scale, steps):
    """Move a pitch by scale steps (e.g. -2 = a third below) inside a key."""
    if steps == 0:
        return p
    octave, pc = divmod(p, 12)
    if pc not in scale:
        pc = (pc - 1) % 12 if (pc - 1) % 12 in scale else (pc + 1) % 12
    idx = scale.index(pc) + steps
    o, i = divmod(idx, len(scale))
    return (octave + o) * 12 + scale[i]


# ---------------------------------------------------------------------------
# command line entry point shared by the score scripts

LATENCY = 160   # samples fluidsynth needs before a note-on is audible


def main(song, end_beat, loop=True, tail=5.0, fade=0.0):
    """score.py OUT.mid [--solo part,part]: write the MIDI file and print the
    cut points for build.sh:  'loop START LENGTH FADE'  or  'once START LENGTH FADE'
    (sample counts at the song's sample rate).  A loop with no FADE has what
    rings past its end mixed back over its start; a loop with one instead
    ends in silence, faded over its last FADE seconds, and starts from it."""
    import sys
    args = sys.argv[1:]
    if not args:
        sys.exit("usage: %s OUT.mid [--solo NAME,NAME]" % sys.argv[0])
    only = None
    if "--solo" in args:
        only = args[args.index("--solo") + 1].split(",")
    song.write(args[0], end_beat, tail, only)
    start = song.samples(0) + LATENCY
    if loop:
        print("loop %d %d %d" % (start, song.samples(end_beat) - song.samples(0),
                                 int(fade * song.sample_rate)))
    else:
        length = song.samples(end_beat) - song.samples(0) + int(tail * song.sample_rate)
        print("once %d %d %d" % (start, length, int(fade * song.sample_rate)))
