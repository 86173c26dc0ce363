#!/usr/bin/env python3
"""Writes the game's sounds into the app content: small mono WAVE files and their asset file.

There are no recordings: every sound is made from a few oscillators and seeded noise, so the
output is the same on every run and the repository holds only a few hundred kilobytes. A test
checks that the committed files match this script's output: after changing it, run
`tools/make_sounds.py` and commit the result.

Usage: make_sounds.py [APP_DIR]   (default: content/app next to this script)
"""
import json
import math
import pathlib
import struct
import sys

RATE = 22050  # Hz: enough for engines, beeps and crunches, half the bytes of CD rate


class Noise:
    """Seeded white noise, -1..1, the same on every platform (no library generator)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def __call__(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def lowpass(samples, cutoff):
    """One-pole low-pass at `cutoff` Hz."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def frames(seconds):
    return int(round(seconds * RATE))


def normalise(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def engine_loop():
    """A six-cylinder diesel at idle: 48 Hz firing with its harmonics and a breathy rumble.
    Whole periods only, so the loop joins without a click; the game bends its pitch with rpm."""
    n = frames(0.5)  # 24 firing periods of 48 Hz
    noise = Noise(11)
    rumble = lowpass([noise() for _ in range(n)], 400)
    out = []
    for i in range(n):
        t = i / RATE
        phase = 2 * math.pi * 48 * t
        # Each firing is a pressure pulse: a rectified, sharpened sine.
        pulse = max(0.0, math.sin(phase)) ** 3
        tone = (0.55 * math.sin(phase) + 0.3 * math.sin(2 * phase + 0.4) + 0.18 * math.sin(3 * phase + 1.1)
                + 0.1 * math.sin(6 * phase))
        out.append(0.6 * tone + 0.5 * pulse + 0.9 * rumble[i] * (0.4 + pulse))
    # Fade the noise seam: the tonal part already joins.
    return normalise(out, 0.8)


def knob_click():
    """The knob dropping into a column of the gate: a short, bright tick."""
    n = frames(0.05)
    noise = Noise(21)
    return normalise([(noise() * 0.6 + math.sin(2 * math.pi * 2400 * i / RATE)) * math.exp(-i / (0.006 * RATE))
                      for i in range(n)], 0.6)


def knob_engage():
    """A gear going in: a low thunk with a metallic edge."""
    n = frames(0.22)
    noise = Noise(31)
    knock = lowpass([noise() for _ in range(n)], 1800)
    out = []
    for i in range(n):
        t = i / RATE
        body = math.sin(2 * math.pi * (95 - 120 * t) * t) * math.exp(-t / 0.05)
        edge = 0.5 * math.sin(2 * math.pi * 830 * t) * math.exp(-t / 0.02)
        out.append(body + edge + 0.8 * knock[i] * math.exp(-t / 0.01))
    return normalise(out, 0.9)


def knob_near_miss():
    """Gears that do not mesh: a harsh grinding rattle."""
    n = frames(0.4)
    noise = Noise(41)
    out = []
    for i in range(n):
        t = i / RATE
        saw = 2 * ((t * 180) % 1.0) - 1
        rattle = 0.5 + 0.5 * math.sin(2 * math.pi * 38 * t)
        env = min(1.0, t / 0.01) * math.exp(-t / 0.18)
        out.append((0.6 * saw + 0.7 * noise()) * rattle * env)
    return normalise(lowpass(out, 3500), 0.75)


def gear_shift():
    """The gearbox changing gear by itself: a dull clack."""
    n = frames(0.15)
    noise = Noise(51)
    knock = lowpass([noise() for _ in range(n)], 900)
    return normalise([(knock[i] + 0.6 * math.sin(2 * math.pi * 140 * i / RATE)) * math.exp(-i / (0.03 * RATE))
                      for i in range(n)], 0.6)


def reverse_beeper():
    """A reversing alarm: 1 kHz, half a second on, half off, looped."""
    n = frames(1.0)
    out = []
    for i in range(n):
        t = i / RATE
        on = t < 0.5
        # Soft edges (5 ms) so the beep does not click.
        edge = min(1.0, t / 0.005, (0.5 - t) / 0.005) if on else 0.0
        out.append(edge * (math.sin(2 * math.pi * 1000 * t) + 0.2 * math.sin(2 * math.pi * 3000 * t)))
    return normalise(out, 0.7)


def brakes():
    """Brakes biting: a hiss of air with a faint squeal, looped while braking."""
    n = frames(0.6)
    noise = Noise(61)
    hiss = lowpass([noise() for _ in range(n)], 5000)
    out = []
    for i in range(n):
        t = i / RATE
        squeal = 0.25 * math.sin(2 * math.pi * 1650 * t) * (0.6 + 0.4 * math.sin(2 * math.pi * 5 * t))
        out.append(0.7 * hiss[i] + squeal)
    return normalise(out, 0.6)


def tyres_on_snow():
    """Tyres rolling on packed snow: a low crunching, looped while the vehicle rolls."""
    n = frames(0.6)
    noise = Noise(71)
    grit = lowpass([noise() for _ in range(n)], 1200)
    out = []
    for i in range(n):
        t = i / RATE
        # Crunches: the tread blocks pressing the snow, twelve a second.
        crunch = 0.5 + 0.5 * max(0.0, math.sin(2 * math.pi * 12 * t)) ** 2
        out.append(grit[i] * crunch)
    return normalise(out, 0.7)


def door():
    """A cab door: the latch, the swing and the slam."""
    n = frames(0.6)
    noise = Noise(81)
    thump = lowpass([noise() for _ in range(n)], 600)
    out = []
    for i in range(n):
        t = i / RATE
        latch = math.sin(2 * math.pi * 1900 * t) * math.exp(-t / 0.008)
        slam_t = t - 0.35
        slam = 0.0
        if slam_t >= 0:
            slam = (math.sin(2 * math.pi * 70 * slam_t) + 1.2 * thump[i]) * math.exp(-slam_t / 0.06)
        out.append(0.5 * latch + slam)
    return normalise(out, 0.85)


def winch_motor():
    """An electric winch: a whine at 220 Hz with gear teeth on it, looped."""
    n = frames(0.5)  # whole periods of 220 Hz and of the 44 Hz tooth rate
    noise = Noise(91)
    out = []
    for i in range(n):
        t = i / RATE
        whine = math.sin(2 * math.pi * 220 * t) + 0.4 * math.sin(2 * math.pi * 440 * t)
        teeth = 0.7 + 0.3 * math.sin(2 * math.pi * 44 * t)
        out.append(whine * teeth + 0.15 * noise())
    return normalise(out, 0.6)


def hook_clank():
    """The hook taking hold: a steel clank that rings briefly."""
    n = frames(0.35)
    noise = Noise(101)
    out = []
    for i in range(n):
        t = i / RATE
        ring = math.sin(2 * math.pi * 1250 * t) + 0.6 * math.sin(2 * math.pi * 2710 * t)
        out.append((ring + 0.8 * noise() * math.exp(-t / 0.01)) * math.exp(-t / 0.07))
    return normalise(out, 0.8)


def cable_whoosh(seed):
    """A steel cable whipping through the air: noise swept up and down in brightness."""
    def make():
        n = frames(0.45)
        noise = Noise(seed)
        raw = [noise() for _ in range(n)]
        out, y = [], 0.0
        for i in range(n):
            t = i / n
            cutoff = 300 + 2500 * math.sin(math.pi * t)
            a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
            y += a * (raw[i] - y)
            out.append(y * math.sin(math.pi * t))
        return normalise(out, 0.6)
    return make


# Asset name -> (file, maker). Names are what the scenes refer to.
SOUNDS = {
    "EngineLoop": ("sounds/engine_loop.wav", engine_loop),
    "KnobClick": ("sounds/knob_click.wav", knob_click),
    "KnobEngage": ("sounds/knob_engage.wav", knob_engage),
    "KnobNearMiss": ("sounds/knob_near_miss.wav", knob_near_miss),
    "GearShift": ("sounds/gear_shift.wav", gear_shift),
    "ReverseBeeper": ("sounds/reverse_beeper.wav", reverse_beeper),
    "Brakes": ("sounds/brakes.wav", brakes),
    "TyresOnSnow": ("sounds/tyres_on_snow.wav", tyres_on_snow),
    "Door": ("sounds/door.wav", door),
    "WinchMotor": ("sounds/winch_motor.wav", winch_motor),
    "HookClank": ("sounds/hook_clank.wav", hook_clank),
    "CableWhoosh1": ("sounds/cable_whoosh_1.wav", cable_whoosh(111)),
    "CableWhoosh2": ("sounds/cable_whoosh_2.wav", cable_whoosh(121)),
}


def wav_bytes(samples):
    pcm = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(pcm)) + b"WAVE" +
            b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(pcm)) + pcm)


def main():
    app = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content" / "app"
    clips = {}
    for name, (file, make) in SOUNDS.items():
        samples = make()
        path = app / file
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(wav_bytes(samples))
        clips[name] = {"file": file, "length": round(len(samples) / RATE, 4)}
    (app / "sounds.json").write_text(json.dumps({"audioClips": clips}, indent=1) + "\n")


if __name__ == "__main__":
    main()
