"""Synthesised sounds written as WAV files under assets/resources/audio/.
"""
import math
import random

from .builders import (write_wav)


def sounds():
    rate = 22050
    # coin: two quick bell notes
    s = []
    for f, d in ((1318.5, 0.07), (1975.5, 0.22)):
        n = int(rate * d)
        for i in range(n):
            t = i / rate
            s.append(0.5 * math.sin(2 * math.pi * f * t) * math.exp(-t * 14))
    write_wav("coin", s, rate)
    # music loop: 4 bars of a bright I-V-vi-IV progression, 120 bpm, plucked arpeggios + bass. The
    # last notes ring on into the loop's start, so it has no seam. Its highest note is 1.3 kHz, so
    # 11025 samples a second carry it whole, at half the size: the music is the largest file a
    # phone downloads before the main menu.
    music_rate = 11025
    prog = [(60, 64, 67), (67, 71, 74), (69, 72, 76), (65, 69, 72)]
    beat = 0.5
    m = [0.0] * int(music_rate * beat * 4 * len(prog))
    def midi(n): return 440 * 2 ** ((n - 69) / 12)
    for bar, chord in enumerate(prog):
        for step in range(8):
            n = chord[step % 3] + (12 if step in (3, 7) else 0)
            start = int(music_rate * (bar * 4 * beat + step * beat / 2))
            for i in range(int(music_rate * 0.35)):
                t = i / music_rate
                m[(start + i) % len(m)] += 0.16 * math.sin(2 * math.pi * midi(n) * t) * math.exp(-t * 7)
        bass = midi(chord[0] - 24)
        start = int(music_rate * bar * 4 * beat)
        for i in range(int(music_rate * beat * 4)):
            t = i / music_rate
            m[start + i] += 0.14 * math.sin(2 * math.pi * bass * t) * (0.6 + 0.4 * math.exp(-(t % beat) * 6))
    write_wav("music_loop", m, music_rate)
    # engine: a one-second seamless loop; whole numbers of cycles of every partial, so the seam
    # is inaudible. The AI cars' pitch follows their engine figure.
    e = []
    for i in range(rate):
        t = i / rate
        v = 0.0
        for k, a in ((1, 0.5), (2, 0.3), (3, 0.18), (5, 0.08)):
            v += a * math.sin(2 * math.pi * 48 * k * t + k)
        v *= 0.55 + 0.45 * math.sin(2 * math.pi * 12 * t) ** 2  # firing pulses
        e.append(0.45 * v)
    write_wav("engine_loop", e, rate)
    # siren: two tones, half a second each, a two-second loop
    sr = []
    for i in range(rate * 2):
        t = i / rate
        f = 760 if int(t * 2) % 2 == 0 else 990
        sr.append(0.35 * (math.sin(2 * math.pi * f * t) + 0.3 * math.sin(2 * math.pi * 2 * f * t)))
    write_wav("siren", sr, rate)
    # button click: a short soft tick
    write_wav("ui_click", [0.4 * math.sin(2 * math.pi * 1800 * i / rate) * math.exp(-i / rate * 90)
                           for i in range(int(rate * 0.05))], rate)
    write_wav("win_sting", sting([72, 76, 79, 84], 0.12, 0.6, rate), rate)
    write_wav("lose_sting", sting([67, 63, 60, 55], 0.18, 0.7, rate, decay=3.5), rate)


def sting(notes, step, tail, rate, decay=5.0):
    """A short phrase: each note starts `step` s after the last and rings; the last one for `tail` s."""
    out = [0.0] * int(rate * (step * (len(notes) - 1) + tail))
    for k, n in enumerate(notes):
        f = 440 * 2 ** ((n - 69) / 12)
        start = int(rate * k * step)
        for i in range(len(out) - start):
            t = i / rate
            env = min(1.0, t * 200) * math.exp(-t * decay)
            out[start + i] += 0.22 * env * (math.sin(2 * math.pi * f * t) + 0.35 * math.sin(2 * math.pi * 2 * f * t))
    return out


# ----------------------------------------------------------------------------- mission moments

def mission_sounds():
    """The stops and the rings: a two-note chime when the bus has stopped where the passengers
    board, and a rising whoosh with a bright ping when a ring is flown through."""
    rate = 22050
    chime = [0.0] * int(rate * 0.9)
    for k, (f, at) in enumerate(((784.0, 0.0), (622.3, 0.28))):
        start = int(rate * at)
        for i in range(len(chime) - start):
            t = i / rate
            env = min(1.0, t * 300) * math.exp(-t * 4.5)
            chime[start + i] += 0.28 * env * (math.sin(2 * math.pi * f * t) + 0.25 * math.sin(2 * math.pi * 3 * f * t))
    write_wav("board_chime", chime, rate)
    noise = random.Random(5521)  # the whoosh's noise, the same on every run
    whoosh = []
    low = 0.0
    phase = 0.0
    n = int(rate * 0.8)
    for i in range(n):
        t = i / rate
        # noise through a one-pole low-pass that opens as the ring goes by
        cut = 0.05 + 0.5 * math.sin(math.pi * t / 0.8) ** 2
        low += cut * (noise.uniform(-1, 1) - low)
        env = math.sin(math.pi * t / 0.8) ** 1.5
        phase += 2 * math.pi * (500 + 900 * t / 0.8) / rate
        ping = 0.0
        if t > 0.35:
            tp = t - 0.35
            ping = 0.18 * math.exp(-tp * 7) * math.sin(2 * math.pi * 1568 * tp)
        whoosh.append(0.5 * env * low + 0.08 * env * math.sin(phase) + ping)
    write_wav("ring_pass", whoosh, rate)



# ----------------------------------------------------------------------------- alternate flow

def alt_sounds():
    click_rng = random.Random(4127)  # the click's noise, the same on every run
    rate = 22050
    s = []
    for i in range(int(rate * 0.03)):
        t = i / rate
        s.append(0.35 * (click_rng.uniform(-1, 1) * 0.5 + math.sin(2 * math.pi * 2400 * t)) * math.exp(-t * 160))
    write_wav("type_click", s, rate)
