"""Sound recipes: every sound of the game is synthesised here at build time.

build(recipe, params, out_path) renders the recipe to a temporary WAV with the standard library,
then sox normalises it (peak -1 dBFS, so nothing clips) and writes the output format its name asks
for (MP3 through sox's MP3 support, or WAV). Effects stay under 2 s; the three looping effects are
seamless 2 s loops; the background tune is a 32 s loop.
"""

import math
import os
import random
import struct
import subprocess
import tempfile
import wave

RATE = 44100


def _silence(seconds, rate=RATE):
    return [0.0] * int(seconds * rate)


def _note_freq(name):
    """'A4' -> 440 Hz, 'C#5', 'Eb3'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12)


def _add(buf, start, samples, gain=1.0):
    i0 = int(start)
    n = min(len(samples), len(buf) - i0)
    for i in range(max(0, n)):
        buf[i0 + i] += samples[i] * gain


def _bell(freq, seconds, rate=RATE, decay=6.0, partials=((1, 1.0), (2, 0.35), (3.01, 0.15))):
    n = int(seconds * rate)
    out = [0.0] * n
    attack = int(0.004 * rate)
    for k, amp in partials:
        w = 2 * math.pi * freq * k / rate
        d = decay * (1 + 0.6 * (k - 1))
        for i in range(n):
            out[i] += amp * math.sin(w * i) * math.exp(-d * i / rate)
    for i in range(min(attack, n)):
        out[i] *= i / attack
    return out


def _pluck(freq, seconds, rate=RATE, damp=0.996):
    """Karplus-Strong string, with a fixed seed so the build is reproducible."""
    rng = random.Random(int(freq * 100))
    period = max(2, int(rate / freq))
    ring = [rng.uniform(-1, 1) for _ in range(period)]
    n = int(seconds * rate)
    out = [0.0] * n
    idx = 0
    for i in range(n):
        a = ring[idx]
        b = ring[(idx + 1) % period]
        ring[idx] = damp * 0.5 * (a + b)
        out[i] = a
        idx = (idx + 1) % period
    fade = int(0.05 * rate)
    for i in range(min(fade, n)):
        out[n - 1 - i] *= i / fade
    return out


def _pad(freqs, seconds, rate=RATE, attack=0.8, release=0.8):
    n = int(seconds * rate)
    out = [0.0] * n
    for f in freqs:
        w1 = 2 * math.pi * f / rate
        w2 = 2 * math.pi * f * 1.003 / rate
        for i in range(n):
            out[i] += 0.5 * (math.sin(w1 * i) + math.sin(w2 * i))
    a, r = int(attack * rate), int(release * rate)
    for i in range(n):
        env = min(1.0, i / a if a else 1.0, (n - i) / r if r else 1.0)
        out[i] *= env / max(1, len(freqs))
    return out


def _noise(seconds, rate=RATE, seed=1):
    rng = random.Random(seed)
    return [rng.uniform(-1, 1) for _ in range(int(seconds * rate))]


def _lowpass(samples, cutoff, rate=RATE):
    a = 1 - math.exp(-2 * math.pi * cutoff / rate)
    y = 0.0
    out = []
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def _highpass(samples, cutoff, rate=RATE):
    low = _lowpass(samples, cutoff, rate)
    return [x - l for x, l in zip(samples, low)]


def _loop_crossfade(samples, fade_seconds, rate=RATE):
    """Folds the tail onto the head so the sound loops without a click."""
    f = int(fade_seconds * rate)
    body = samples[:-f]
    tail = samples[-f:]
    for i in range(f):
        t = i / f
        body[i] = body[i] * t + tail[i] * (1 - t)
    return body


def _envelope(samples, attack, release, rate=RATE):
    n = len(samples)
    a, r = max(1, int(attack * rate)), max(1, int(release * rate))
    return [s * min(1.0, i / a, (n - i) / r) for i, s in enumerate(samples)]


# ------------------------------------------------------------------------------------------------
# Recipes
# ------------------------------------------------------------------------------------------------

def click(p):
    buf = _bell(1800, 0.09, decay=60, partials=((1, 1.0), (2.7, 0.3)))
    n = _noise(0.01, seed=3)
    _add(buf, 0, [x * 0.3 * (1 - i / len(n)) for i, x in enumerate(n)])
    return buf


def tap(p):
    n = int(0.12 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        f = 900 - 450 * i / n
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * math.exp(-30 * i / RATE))
    return out


def bubble(p):
    n = int(0.25 * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        f = 400 + 900 * (i / n) ** 0.5
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * math.exp(-14 * i / RATE))
    return out


def arpeggio(p):
    notes = p["notes"].split()
    step = float(p.get("step", "0.09"))
    ring = float(p.get("ring", "0.6"))
    buf = _silence(step * len(notes) + ring)
    for k, name in enumerate(notes):
        _add(buf, k * step * RATE, _bell(_note_freq(name), ring, decay=float(p.get("decay", "5"))),
             0.8)
    if p.get("sparkle") == "yes":
        rng = random.Random(7)
        for k in range(10):
            t = 0.15 + rng.random() * (len(buf) / RATE - 0.4)
            _add(buf, t * RATE, _bell(rng.choice([2637, 3136, 3520, 4186]), 0.25, decay=18), 0.2)
    return buf


def jingle(p):
    """A short tune: 'note:beats' pairs at a tempo, bell voice over soft plucks."""
    beat = 60.0 / float(p.get("bpm", "240"))
    events = []
    t = 0.0
    for item in p["notes"].split():
        name, beats = item.split(":")
        events.append((t, name, float(beats) * beat))
        t += float(beats) * beat
    buf = _silence(t + 0.5)
    for start, name, length in events:
        f = _note_freq(name)
        _add(buf, start * RATE, _bell(f, length + 0.4, decay=4.5), 0.7)
        _add(buf, start * RATE, _pluck(f / 2, length + 0.3), 0.25)
    if p.get("chord"):
        _add(buf, events[-1][0] * RATE,
             _pad([_note_freq(n) for n in p["chord"].split()], events[-1][2] + 0.45, attack=0.02,
                  release=0.3), 0.35)
    return buf


def sparkle(p):
    rng = random.Random(11)
    buf = _silence(0.9)
    for k in range(16):
        t = k * 0.045 + rng.random() * 0.02
        _add(buf, t * RATE, _bell(rng.choice([1568, 2093, 2637, 3136, 3951]), 0.3, decay=12), 0.35)
    return buf


def noise_loop(p):
    """Looping noises: shower (bright water hiss with flutter), cream (soft squish), steam."""
    seconds = 2.4
    kind = p["kind"]
    raw = _noise(seconds, seed={"shower": 5, "cream": 6, "steam": 8}[kind])
    if kind == "shower":
        sig = _highpass(_lowpass(raw, 6000), 900)
        out = [s * (0.75 + 0.25 * math.sin(2 * math.pi * 7 * i / RATE)) for i, s in enumerate(sig)]
    elif kind == "cream":
        sig = _lowpass(raw, 900)
        out = [s * (0.5 + 0.5 * math.sin(2 * math.pi * 2.5 * i / RATE) ** 2) for i, s in enumerate(sig)]
    else:
        sig = _highpass(raw, 2500)
        out = [s * (0.8 + 0.2 * math.sin(2 * math.pi * 0.83 * i / RATE)) for i, s in enumerate(sig)]
    return _loop_crossfade(out, 0.4)


def shutter(p):
    buf = _silence(0.3)
    for start, length, cut in ((0.0, 0.03, 3000), (0.09, 0.05, 1800)):
        n = _lowpass(_noise(length, seed=int(start * 100) + 2), cut)
        _add(buf, start * RATE, [x * math.exp(-60 * i / RATE) for i, x in enumerate(n)], 1.0)
    _add(buf, 0, _bell(1200, 0.05, decay=80), 0.4)
    return buf


def tune(p):
    """The calm background tune: pad chords, a plucked arpeggio, bass, a bell melody and soft
    waves, 16 bars at 120 bpm (32 s), folded so the end runs into the start."""
    rate = 22050
    beat = 0.5
    bars = [("C3", ["C4", "E4", "G4"]), ("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]),
            ("G2", ["G3", "B3", "D4"])] * 4
    melody = ("E5:2 G5:1 A5:1 G5:4 E5:2 D5:2 C5:4 A4:2 C5:2 D5:4 E5:2 D5:2 B4:4 "
              "E5:2 G5:1 A5:1 C6:4 B5:2 A5:2 G5:4 A5:2 G5:2 F5:2 E5:2 D5:6 G4:2").split()
    total = len(bars) * 4 * beat
    fade = 1.0
    buf = [0.0] * int((total + fade) * rate)
    for b, (bass, chord) in enumerate(bars):
        t0 = b * 4 * beat
        _add(buf, t0 * rate, _pad([_note_freq(n) for n in chord], 4 * beat + 0.6, rate, 0.4, 0.6),
             0.22)
        _add(buf, t0 * rate, _pluck(_note_freq(bass), 4 * beat, rate, 0.998), 0.28)
        arp = chord + [chord[1]]
        for k in range(8):
            f = _note_freq(arp[k % 4]) * 2
            _add(buf, (t0 + k * beat / 2) * rate, _pluck(f, 0.7, rate, 0.994), 0.10)
    t = 0.0
    for item in melody:
        name, beats = item.split(":")
        length = float(beats) * beat
        _add(buf, t * rate, _bell(_note_freq(name), min(length + 0.8, 3.0), rate, decay=2.2), 0.16)
        t += length
    waves = _lowpass(_noise(total + fade, rate, seed=21), 500, rate)
    for i in range(len(buf)):
        swell = 0.5 + 0.5 * math.sin(2 * math.pi * i / (8 * rate))
        buf[i] += waves[i] * 0.05 * swell
    return _loop_crossfade(buf, fade, rate), rate


RECIPES = {"click": click, "tap": tap, "bubble": bubble, "arpeggio": arpeggio, "jingle": jingle,
           "sparkle": sparkle, "noise_loop": noise_loop, "shutter": shutter, "tune": tune}


def _write_wav(path, samples, rate):
    peak = max(1e-9, max(abs(s) for s in samples))
    k = 0.9 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(s * k * 32767)) for s in samples))


def build(recipe, params, out_path):
    result = RECIPES[recipe](params)
    samples, rate = result if isinstance(result, tuple) else (result, RATE)
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        _write_wav(raw, samples, rate)
        ext = os.path.splitext(out_path)[1].lower()
        target = out_path + ".part"
        args = ["sox", "-V1", raw, "-t", ext[1:]]
        if ext == ".mp3":
            args += ["-C", params.get("kbps", "128")]
        args += [target, "gain", "-n", params.get("peak", "-1")]
        if ext == ".mp3":
            args += ["rate", "44100"]
        subprocess.run(args, check=True)
    os.replace(target, out_path)
