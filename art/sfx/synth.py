"""A small synthesis toolkit for barnstorm's sound effects.

Every sound is a list of floats (mono, RATE samples a second, roughly -1 to 1) built from a few
pieces: oscillators that follow a pitch curve, seeded noise, damped resonant modes (knocks, wood,
ceramic, bells), a glottal pulse through formant filters (the animals' voices), RBJ biquad filters and
envelopes. Only the python3 standard library is used, so the sources build anywhere the music does.
"""

import math
import random
import struct
import wave

RATE = 44100
TAU = 2.0 * math.pi


def frames(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * frames(seconds)


def mix(*parts, at=None):
    """Sums sounds; at[i] (seconds) delays part i. The result is as long as the longest."""
    at = at or [0.0] * len(parts)
    length = max(frames(a) + len(p) for p, a in zip(parts, at))
    out = [0.0] * length
    for part, start in zip(parts, at):
        offset = frames(start)
        for i, v in enumerate(part):
            out[offset + i] += v
    return out


def gain(sound, g):
    return [v * g for v in sound]


def db(value):
    return 10.0 ** (value / 20.0)


def multiply(sound, envelope):
    return [v * e for v, e in zip(sound, envelope)]


# ---------------------------------------------------------------- curves and envelopes

def curve(points, seconds):
    """A value that moves between (time, value) points, exponentially where both ends are positive
    (pitches, cut-offs), straight otherwise; held past the last point."""
    n = frames(seconds)
    out = [0.0] * n
    points = sorted(points)
    for i in range(n):
        t = i / RATE
        if t <= points[0][0]:
            out[i] = points[0][1]
            continue
        for (t0, v0), (t1, v1) in zip(points, points[1:]):
            if t0 <= t <= t1:
                x = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
                out[i] = v0 * (v1 / v0) ** x if v0 > 0 and v1 > 0 else v0 + (v1 - v0) * x
                break
        else:
            out[i] = points[-1][1]
    return out


def envelope(seconds, attack, decay, hold=0.0, curve_power=1.0):
    """Rises over attack (a raised cosine, so nothing clicks), holds, then falls exponentially with
    time constant decay; the last 5 ms are faded to exactly zero."""
    n = frames(seconds)
    out = [0.0] * n
    a, h = frames(attack), frames(attack + hold)
    tail = min(frames(0.005), n)
    for i in range(n):
        if i < a:
            v = 0.5 - 0.5 * math.cos(math.pi * i / a)
        elif i < h:
            v = 1.0
        else:
            v = math.exp(-(i - h) / RATE / decay)
        if i >= n - tail:
            v *= (n - 1 - i) / max(1, tail - 1)
        out[i] = v ** curve_power
    return out


def fade_edges(sound, fade_in=0.002, fade_out=0.005):
    n = len(sound)
    a, b = frames(fade_in), frames(fade_out)
    out = list(sound)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(b, n)):
        out[n - 1 - i] *= i / b
    return out


# ---------------------------------------------------------------- sources

def oscillator(freq, seconds, shape="sine", phase=0.0, vibrato=(0.0, 0.0)):
    """A band-limited oscillator whose frequency follows freq (a number or a curve). vibrato is
    (rate Hz, depth in semitones). Shapes: sine, triangle (five odd harmonics below Nyquist), saw and
    square (PolyBLEP)."""
    n = frames(seconds)
    f = freq if isinstance(freq, list) else [float(freq)] * n
    rate, depth = vibrato
    out = [0.0] * n
    p = phase
    for i in range(n):
        fi = f[min(i, len(f) - 1)]
        if depth:
            fi *= 2.0 ** (depth * math.sin(TAU * rate * i / RATE) / 12.0)
        p += fi / RATE
        if shape == "sine":
            out[i] = math.sin(TAU * p)
            continue
        x = p % 1.0
        dt = fi / RATE
        if shape == "triangle":
            v = 0.0
            for k in (1, 3, 5, 7, 9):
                if k * fi < RATE / 2 - 1000:
                    v += (-1) ** ((k - 1) // 2) * math.sin(TAU * k * p) / (k * k)
            out[i] = v * 0.8
        elif shape == "saw":
            out[i] = 0.6 * (2.0 * x - 1.0 - polyblep(x, dt))
        elif shape == "square":
            out[i] = 0.5 * ((1.0 if x < 0.5 else -1.0) + polyblep(x, dt) - polyblep((x + 0.5) % 1.0, dt))
        else:
            raise ValueError(shape)
    return out


def polyblep(x, dt):
    """The correction that takes the aliasing out of a naive saw's or square's jump (PolyBLEP)."""
    if x < dt:
        x /= dt
        return x + x - x * x - 1.0
    if x > 1.0 - dt:
        x = (x - 1.0) / dt
        return x * x + x + x + 1.0
    return 0.0


def noise(seconds, seed, colour="white"):
    """Seeded noise: the same seed gives the same sound on every build. 'pink' is white noise
    through a gentle low-pass cascade (Paul Kellet's economy filter)."""
    rng = random.Random(seed)
    n = frames(seconds)
    if colour == "white":
        return [rng.uniform(-1.0, 1.0) for _ in range(n)]
    b0 = b1 = b2 = 0.0
    out = [0.0] * n
    for i in range(n):
        w = rng.uniform(-1.0, 1.0)
        b0 = 0.99765 * b0 + w * 0.0990460
        b1 = 0.96300 * b1 + w * 0.2965164
        b2 = 0.57000 * b2 + w * 1.0526913
        out[i] = (b0 + b1 + b2 + w * 0.1848) * 0.25
    return out


def glottal(freq, seconds, seed, jitter=0.0, breath=0.0, open_quotient=0.6):
    """A voice's source: a smooth pulse once a period (Rosenberg's shape), its pitch following freq,
    with random pitch jitter (a rough, animal voice) and breath noise mixed in."""
    rng = random.Random(seed)
    n = frames(seconds)
    f = freq if isinstance(freq, list) else [float(freq)] * n
    out = [0.0] * n
    p = 0.0
    wobble = 1.0
    # breath is air noise, strongest low down: white noise through a one-pole low-pass at 2 kHz
    smooth = math.exp(-TAU * 2000.0 / RATE)
    air = 0.0
    for i in range(n):
        p += f[min(i, len(f) - 1)] * wobble / RATE
        if p >= 1.0:
            p -= 1.0
            wobble = 1.0 + rng.uniform(-jitter, jitter)
        if p < open_quotient:
            x = p / open_quotient
            v = 0.5 * (1.0 - math.cos(math.pi * x)) if x < 0.66 else math.cos(math.pi * (x - 0.66) / 0.68)
        else:
            v = 0.0
        air = smooth * air + (1.0 - smooth) * rng.uniform(-1.0, 1.0)
        out[i] = v + breath * 3.0 * air
    # what leaves the mouth is the flow's rate of change (the lips radiate its derivative): that
    # lifts the upper harmonics the formants shape, and takes away the pulse train's mean
    radiated = [0.0] * n
    for i in range(1, n):
        radiated[i] = (out[i] - out[i - 1]) * RATE / (TAU * 1000.0)
    return highpass(radiated, 60.0, 0.7)


def modes(partials, seconds, strike=0.0015, seed=0):
    """A struck body: damped sines (frequency Hz, amplitude, decay time constant s), each started
    at a random phase, with a short raised-cosine strike so the onset does not click."""
    rng = random.Random(seed)
    n = frames(seconds)
    out = [0.0] * n
    s = max(1, frames(strike))
    for freq, amp, decay in partials:
        phase = rng.uniform(0, TAU)
        step = TAU * freq / RATE
        k = math.exp(-1.0 / (decay * RATE))
        a = amp
        for i in range(n):
            out[i] += a * math.sin(phase + step * i)
            a *= k
    for i in range(min(s, n)):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / s)
    return out


def grains(seconds, seed, density, length=0.003, band=(2500.0, 7000.0)):
    """Crackle: density tiny noise grains a second, each a few ms long, band-passed: leaves, grit."""
    rng = random.Random(seed)
    n = frames(seconds)
    out = [0.0] * n
    g = max(2, frames(length))
    count = int(density * seconds)
    for _ in range(count):
        start = rng.randrange(0, max(1, n - g))
        amp = rng.uniform(0.2, 1.0)
        for j in range(g):
            out[start + j] += amp * rng.uniform(-1, 1) * math.exp(-4.0 * j / g)
    return lowpass(lowpass(highpass(highpass(out, band[0], 0.7), band[0], 0.7), band[1], 0.7), band[1], 0.7)


# ---------------------------------------------------------------- filters (RBJ's cookbook)

def biquad(sound, kind, freq, q, gain_db=0.0):
    """One RBJ biquad; freq may be a curve (the filter then sweeps, recomputed every 32 samples)."""
    n = len(sound)
    f = freq if isinstance(freq, list) else None
    out = [0.0] * n
    x1 = x2 = y1 = y2 = 0.0
    coeffs = None
    for i in range(n):
        if coeffs is None or (f and i % 32 == 0):
            fc = min(f[min(i, len(f) - 1)] if f else freq, RATE * 0.45)
            w = TAU * fc / RATE
            cw, sw = math.cos(w), math.sin(w)
            alpha = sw / (2.0 * q)
            A = 10 ** (gain_db / 40.0)
            if kind == "lowpass":
                b = ((1 - cw) / 2, 1 - cw, (1 - cw) / 2)
                a = (1 + alpha, -2 * cw, 1 - alpha)
            elif kind == "highpass":
                b = ((1 + cw) / 2, -(1 + cw), (1 + cw) / 2)
                a = (1 + alpha, -2 * cw, 1 - alpha)
            elif kind == "bandpass":  # constant 0 dB peak gain
                b = (alpha, 0.0, -alpha)
                a = (1 + alpha, -2 * cw, 1 - alpha)
            elif kind == "peak":
                b = (1 + alpha * A, -2 * cw, 1 - alpha * A)
                a = (1 + alpha / A, -2 * cw, 1 - alpha / A)
            else:
                raise ValueError(kind)
            coeffs = (b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0])
        b0, b1, b2, a1, a2 = coeffs
        x = sound[i]
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y
    return out


def lowpass(sound, freq, q=0.707):
    return biquad(sound, "lowpass", freq, q)


def highpass(sound, freq, q=0.707):
    return biquad(sound, "highpass", freq, q)


def bandpass(sound, freq, q):
    return biquad(sound, "bandpass", freq, q)


def formants(source, table, seconds=None):
    """A vowel: the source through parallel band-passes, table = [(freq or curve, bandwidth Hz,
    level dB)]."""
    parts = []
    for freq, width, level in table:
        centre = freq if isinstance(freq, (int, float)) else sum(freq) / len(freq)
        parts.append(gain(bandpass(source, freq, centre / width), db(level)))
    return mix(*parts)


# ---------------------------------------------------------------- output

def at_peak(sound, peak):
    """The sound scaled so that its largest sample is peak: parts of an effect are balanced by their
    peaks, whatever their filters left of them."""
    top = max(abs(v) for v in sound) or 1.0
    return [v * peak / top for v in sound]


def write_wav(path, sound):
    """24-bit mono WAV, so that the build's levelling and dither start from more than 16 bits."""
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(3)
        out.setframerate(RATE)
        data = bytearray()
        for v in sound:
            s = int(round(max(-1.0, min(1.0, v)) * 8388607))
            data += struct.pack("<i", s)[:3]
        out.writeframes(bytes(data))


def note(name):
    """'A4' -> 440.0 Hz, 'C#5', 'Bb3'."""
    letters = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = letters[name[0]]
    rest = name[1:]
    if rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 440.0 * 2.0 ** ((semis + 12 * (int(rest) - 4)) / 12.0)
