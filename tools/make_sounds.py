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


# Beds and music: lower rate, they hold no highs worth the bytes.
BED_RATE = 11025  # Hz


def circular_lowpass(samples, cutoff, rate):
    """One-pole low-pass of a loop: run twice, so the filter's state at the start is the one the
    end leaves it in and the loop joins."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / rate)
    y, out = 0.0, list(samples)
    for _ in range(2):
        for i, x in enumerate(samples):
            y += a * (x - y)
            out[i] = y
    return out


def circular_add(buf, start, samples):
    """Adds `samples` into the loop `buf` from `start`, what runs past the end wrapping round."""
    n = len(buf)
    start %= n
    head = min(len(samples), n - start)
    for k in range(head):
        buf[start + k] += samples[k]
    for k in range(head, len(samples)):
        buf[(start + k) % n] += samples[k]


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def pad_note(hz, seconds, rate, attack=1.6, release=2.2):
    """A soft pad voice: two slightly detuned sines with a little octave, slow in and out."""
    n = int(seconds * rate)
    out = [0.0] * n
    w1, w2 = 2 * math.pi * hz * 0.997 / rate, 2 * math.pi * hz * 1.003 / rate
    sustain_end = seconds - release
    for i in range(n):
        t = i / rate
        env = min(1.0, t / attack)
        if t > sustain_end:
            env *= max(0.0, 1 - (t - sustain_end) / release)
        p1, p2 = w1 * i, w2 * i
        out[i] = env * env * (math.sin(p1) + math.sin(p2) + 0.25 * math.sin(2 * p1))
    return out


def pluck_note(hz, rate, seconds=1.6):
    """A plucked, mallet-soft note: the upper partials die first."""
    n = int(seconds * rate)
    w = 2 * math.pi * hz / rate
    out = []
    for i in range(n):
        t = i / rate
        env = min(1.0, t / 0.004) * math.exp(-t / 0.38)
        out.append(env * (math.sin(w * i) + 0.45 * math.sin(2 * w * i) * math.exp(-t / 0.12)
                          + 0.15 * math.sin(3 * w * i) * math.exp(-t / 0.05)))
    return out


def circular_echo(samples, delay, feedback):
    """A feedback echo over a loop: passes until the echoes of the end have wrapped into the start."""
    n, y = len(samples), list(samples)
    for _ in range(3):
        for i in range(n):
            y[i] = samples[i] + feedback * y[i - delay]  # i - delay < 0 reads the loop's end
    return y


# Two bars each, in D major: (bass note, pad notes, melody notes to pick from). MIDI numbers.
THEME_CHORDS = [
    (38, (57, 61, 64, 66), (74, 76, 78, 81)),  # Dmaj7 (D F# A C#), melody round D5
    (35, (57, 59, 62, 66), (71, 74, 78, 76)),  # Bm7
    (31, (55, 59, 62, 66), (71, 74, 79, 78)),  # Gmaj7
    (33, (57, 61, 64, 62), (73, 76, 81, 74)),  # A with a suspended fourth in the pad
    (38, (57, 61, 64, 66), (78, 76, 74, 81)),  # Dmaj7
    (30, (57, 61, 64, 66), (73, 76, 78, 81)),  # F#m7
    (31, (55, 59, 62, 66), (74, 79, 78, 71)),  # Gmaj7
    (33, (57, 62, 64, 61), (76, 74, 73, 69)),  # Asus4 resolving, back to the top
]
THEME_BEAT = 0.9375  # s: 64 beats a minute, 16 bars in a minute
# Where in a bar the line plucks (beats), and which of the chord's melody notes, for the two bars.
THEME_LINE = [((0, 0), (1, 1), (1.5, 2), (2.5, 1), (3, 3)), ((0, 2), (2, 1), (2.5, 0), (3.5, 1))]


def menu_theme():
    """The menus' and the garage's music: soft pads and a plucked line over a slow bass, 16 bars
    at 64 a minute (60 s). Every voice is added round the loop, so notes ringing past the end
    sound at the start and the loop has no seam."""
    rate = BED_RATE
    bar = 4 * THEME_BEAT
    n = int(round(len(THEME_CHORDS) * 2 * bar * rate))
    pads, line, bass = [0.0] * n, [0.0] * n, [0.0] * n
    for c, (root, pad, melody) in enumerate(THEME_CHORDS):
        start = c * 2 * bar
        for note in pad:
            # Each chord swells in as the last one fades: they overlap by the release.
            circular_add(pads, int((start - 0.6) * rate), pad_note(midi_hz(note), 2 * bar + 2.2, rate))
        for b in range(2):
            for beat, pick in THEME_LINE[b]:
                at = start + b * bar + beat * THEME_BEAT
                circular_add(line, int(at * rate), pluck_note(midi_hz(melody[pick]), rate))
            circular_add(bass, int((start + b * bar) * rate), pluck_note(midi_hz(root + 12), rate, 2.4))
    pads = circular_lowpass(pads, 1400, rate)
    line = circular_echo(line, int(round(0.75 * THEME_BEAT * rate)), 0.35)
    out = [0.16 * p + 0.22 * m + 0.3 * b for p, m, b in zip(pads, line, bass)]
    return normalise(out, 0.8)


def wind():
    """The wind over open snow: band-limited noise in slow gusts with a faint whistle, a 5 s loop
    (the gusts and the whistle whole cycles of it); the weather sets how loud it blows."""
    rate = BED_RATE
    n = 5 * rate
    noise = Noise(131)
    raw = [noise() for _ in range(n)]
    low = circular_lowpass(raw, 650, rate)
    rumble = circular_lowpass(raw, 110, rate)
    out = []
    for i in range(n):
        t = i / rate
        gust = 0.55 + 0.3 * math.sin(2 * math.pi * t / 5) + 0.15 * math.sin(2 * math.pi * 3 * t / 5 + 1.0)
        # 620 Hz bent by ±25 Hz once a loop: its phase is whole cycles at the seam.
        whistle = math.sin(2 * math.pi * (620 * t - 25 * 5 / (2 * math.pi) * math.cos(2 * math.pi * t / 5)))
        out.append(gust * (low[i] - rumble[i]) + 0.6 * rumble[i] + 0.04 * gust * gust * whistle)
    return normalise(out, 0.7)


def tap():
    """A control tapped: a short wooden tick."""
    n = frames(0.04)
    return normalise([math.sin(2 * math.pi * 900 * i / RATE) * math.exp(-i / (0.006 * RATE)) +
                      0.4 * math.sin(2 * math.pi * 2600 * i / RATE) * math.exp(-i / (0.002 * RATE))
                      for i in range(n)], 0.5)


def bell(hz, t, decay):
    """A small bell: the partial 2.76 above rings shorter."""
    return math.sin(2 * math.pi * hz * t) * math.exp(-t / decay) + \
        0.35 * math.sin(2 * math.pi * 2.76 * hz * t) * math.exp(-t / (0.3 * decay))


def chime(notes, spacing, seconds, decay, peak):
    """Bells one after another, `spacing` s apart."""
    n = frames(seconds)
    out = [0.0] * n
    for k, note in enumerate(notes):
        start = frames(k * spacing)
        hz = midi_hz(note)
        for i in range(n - start):
            out[start + i] += min(1.0, i / (0.002 * RATE)) * bell(hz, i / RATE, decay)
    return normalise(out, peak)


def purchase():
    """Something bought: two bright bells up a fourth and a coin shimmer."""
    out = chime([88, 93], 0.09, 0.7, 0.22, 0.75)
    noise = Noise(141)
    shimmer = [noise() * math.exp(-i / (0.05 * RATE)) for i in range(len(out))]
    shimmer = [s - lp for s, lp in zip(shimmer, lowpass(shimmer, 4000))]  # only the highs
    return normalise([a + 0.25 * b for a, b in zip(out, shimmer)], 0.75)


def refuse():
    """Not allowed: two soft buzzes falling a tone."""
    n = frames(0.34)
    out = []
    for i in range(n):
        t = i / RATE
        first = t < 0.15
        hz, local = (233, t) if first else (208, t - 0.17)
        on = 0.0 if (not first and local < 0) else min(1.0, local / 0.008, (0.15 - local) / 0.02 + 0.0)
        phase = 2 * math.pi * hz * local
        out.append(max(0.0, on) * (math.sin(phase) + 0.3 * math.sin(3 * phase) + 0.15 * math.sin(5 * phase)))
    return normalise(lowpass(out, 2500), 0.45)  # a buzz is loud for its peak: kept under the chimes


def count_up():
    """The results' figures counting: a second of coin ticks climbing in pitch."""
    n = frames(1.0)
    out = [0.0] * n
    for k in range(16):
        start = frames(k / 16)
        hz = 1100 * 2 ** (k / 16)
        for i in range(min(frames(0.05), n - start)):
            t = i / RATE
            out[start + i] += math.sin(2 * math.pi * hz * t) * math.exp(-t / 0.012)
    return normalise(out, 0.5)


def mission_complete():
    """The results screen: a rising major arpeggio of bells."""
    return chime([74, 78, 81, 86], 0.12, 1.4, 0.35, 0.7)


def mission_failed():
    """The fail screen: three soft low tones falling in minor."""
    n = frames(1.1)
    out = [0.0] * n
    for k, note in enumerate((69, 65, 62)):
        start = frames(0.22 * k)
        hz = midi_hz(note)
        for i in range(n - start):
            t = i / RATE
            out[start + i] += min(1.0, t / 0.02) * math.exp(-t / 0.3) * (math.sin(2 * math.pi * hz * t) +
                                                                       0.2 * math.sin(4 * math.pi * hz * t))
    return normalise(out, 0.6)


def wav_bytes(samples, rate=RATE):
    pcm = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(pcm)) + b"WAVE" +
            b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(pcm)) + pcm)


IMA_STEPS = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623,
    27086, 29794, 32767]
IMA_INDEX = [-1, -1, -1, -1, 2, 4, 6, 8]
IMA_BLOCK = 512  # bytes: a 4-byte header and 1016 codes, 1017 samples


def adpcm_wav_bytes(samples, rate):
    """Mono 4-bit IMA ADPCM: a quarter of 16-bit PCM's bytes, for the long beds. Each block starts
    from an exact sample; the prediction is stepped as the decoder will, so they never drift."""
    ints = [max(-32767, min(32767, int(round(s * 32767)))) for s in samples]
    per_block = (IMA_BLOCK - 4) * 2 + 1
    data, index = bytearray(), 0
    for start in range(0, len(ints), per_block):
        chunk = ints[start:start + per_block]
        pred = chunk[0]
        data += struct.pack("<hBB", pred, index, 0)
        codes = []
        for s in chunk[1:]:
            step = IMA_STEPS[index]
            diff, code = s - pred, 0
            if diff < 0:
                code, diff = 8, -diff
            if diff >= step:
                code |= 4
                diff -= step
            if diff >= step >> 1:
                code |= 2
                diff -= step >> 1
            if diff >= step >> 2:
                code |= 1
            moved = step >> 3
            if code & 4:
                moved += step
            if code & 2:
                moved += step >> 1
            if code & 1:
                moved += step >> 2
            pred = max(-32768, min(32767, pred - moved if code & 8 else pred + moved))
            index = max(0, min(88, index + IMA_INDEX[code & 7]))
            codes.append(code)
        if len(codes) % 2:
            codes.append(0)
        data += bytes(codes[i] | codes[i + 1] << 4 for i in range(0, len(codes), 2))
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, rate, rate * IMA_BLOCK // per_block, IMA_BLOCK, 4, 2, per_block)
    fact = struct.pack("<I", len(ints))
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact +
            b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b""))
    return b"RIFF" + struct.pack("<I", len(body)) + body


# Asset name -> (file, maker[, rate[, encoder]]). Names are what the scenes refer to.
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
    "MenuTheme": ("sounds/menu_theme.wav", menu_theme, BED_RATE, adpcm_wav_bytes),
    "Wind": ("sounds/wind.wav", wind, BED_RATE, adpcm_wav_bytes),
    "Tap": ("sounds/tap.wav", tap),
    "Purchase": ("sounds/purchase.wav", purchase),
    "Refuse": ("sounds/refuse.wav", refuse),
    "CountUp": ("sounds/count_up.wav", count_up),
    "MissionComplete": ("sounds/mission_complete.wav", mission_complete),
    "MissionFailed": ("sounds/mission_failed.wav", mission_failed),
}


def main():
    app = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "content" / "app"
    clips = {}
    for name, (file, make, *how) in SOUNDS.items():
        rate, encode = (how + [RATE, wav_bytes][len(how):])[:2]
        samples = make()
        path = app / file
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(encode(samples, rate))
        clips[name] = {"file": file, "length": round(len(samples) / rate, 4)}
    (app / "sounds.json").write_text(json.dumps({"audioClips": clips}, indent=1) + "\n")


if __name__ == "__main__":
    main()
