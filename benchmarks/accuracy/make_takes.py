#!/usr/bin/python3
"""Makes the takes of the accuracy benchmark, each a WAV file with its ground truth beside it.

    make_takes.py OUT_DIR                 writes OUT_DIR/NAME.wav and OUT_DIR/NAME.json
    make_takes.py OUT_DIR --variant N     a held-out set instead (N = 1, 2, ...): every take
                                          transposed up a few semitones, its notes detuned
                                          afresh, other seeds for the noise and the harmonics'
                                          phases, other reverb settings, and more reverb takes
                                          of phrases drawn at random, and any General MIDI
                                          note FluidR3 renders as silence left out; for
                                          checking a change on takes it was not tuned on
    make_takes.py --measure-soundfont     renders plain notes of the General MIDI instruments
                                          used here and prints how late and how in tune FluidR3
                                          plays them

Every take is made from scratch at run time, the same to the sample on every run: the noise
comes from fixed seeds, the synthesised tones from formulas, and the General MIDI takes from
MIDI files written here and rendered by fluidsynth with FluidR3_GM, reverb and chorus off.

Truth (NAME.json):
    sample_rate, bits, duration_s, category, highest (the note to pass as --highest),
    frame_step_s (0.005) and frames: [time_s, f0_hz] with 0 where nothing sounds and -1 where
        a note sounds but its pitch could not be read (left out of the score),
    notes: onset_s, offset_s, midi (the nearest equal-tempered note) and cents (the note's
        true centre against it, A4 = 440 Hz); a General MIDI note also has nominal, the note
        and bend sent, where the truth is what the render was measured to play,
    dont_care: [start_s, end_s] stretches after a note's end where a tail still rings (reverb,
        an instrument's release); a pitch found there is not a false alarm.
"""

import argparse
import functools
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

FRAME_STEP_S = 0.005
A4_HZ = 440.0
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"

# fluidsynth starts a note-on's audio a few milliseconds late: in the next 64-sample block,
# and the sample's own attack takes a moment to rise. Measured with --measure-soundfont (the time
# a rendered note first reaches -30 dB of its peak): 2.5 ms at the least, on most notes 2.5 to
# 6 ms, up to 17 ms for a clarinet's soft attack and 34 ms for one choir note. The fixed share,
# 3 ms, is added to every note-on and note-off; the rest is how each instrument starts a note.
FLUID_LATENCY_S = 0.003

FLUID_PROGRAMS = {"violin": 40, "flute": 73, "trumpet": 56, "clarinet": 71, "choir": 52}

NOTE_OFFSETS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}

# 0 makes the benchmark's own takes; another number, a held-out set (see set_variant).
VARIANT = 0
# Semitones every note of a held-out set is moved up by: never down, since the lowest steady
# tone (C2, 23 cents flat) already sits near the lowest pitch the trackers hear.
VARIANT_TRANSPOSITIONS = [2, 3, 1, 4, 5]
TRANSPOSE = 0
# A held-out set's fresh detunings, drawn in the order the notes are made.
DETUNE_RNG = None
# sox reverb (reverberance %, HF damping %, room scale %) of the two reverb takes, per variant.
REVERB_SETTINGS = [[("60", "50", "100"), ("50", "50", "80")],
                   [("70", "40", "100"), ("40", "60", "70")],
                   [("80", "50", "90"), ("60", "30", "100")],
                   [("45", "70", "60"), ("75", "50", "85")]]


def set_variant(n):
    global VARIANT, TRANSPOSE, DETUNE_RNG
    VARIANT = n
    TRANSPOSE = VARIANT_TRANSPOSITIONS[(n - 1) % len(VARIANT_TRANSPOSITIONS)] if n else 0
    DETUNE_RNG = np.random.default_rng(10000 + n) if n else None


def variant_rng(seed):
    """The random numbers of a seed, other ones in each held-out set."""
    return np.random.default_rng(seed + 7919 * VARIANT)


def variant_cents(cents):
    """A note's detuning, drawn afresh in a held-out set."""
    return cents if DETUNE_RNG is None else round(cents + float(DETUNE_RNG.uniform(-20.0, 20.0)), 1)


def note_number(name):
    """MIDI number of a name such as C4, F#3 or Bb5 (C4 = 60)."""
    letter, rest = name[0].upper(), name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_OFFSETS[letter] + shift + TRANSPOSE


def midi_hz(midi):
    return A4_HZ * 2.0 ** ((midi - 69.0) / 12.0)


# ---------------------------------------------------------------------------------------------
# A take: its samples, the per-sample truth and the note list


class Take:
    def __init__(self, name, category, rate, duration, bits=16, description=""):
        self.name = name
        self.category = category
        self.rate = rate
        self.bits = bits
        self.description = description
        self.length = int(round(duration * rate))
        # Per-sample truth: pitch in MIDI units (fractional) and the synthesised amplitude.
        self.pitch = np.zeros(self.length)
        self.voiced = np.zeros(self.length, dtype=bool)
        self.unscored = np.zeros(self.length, dtype=bool)
        self.amp = np.zeros(self.length)
        self.notes = []
        self.dont_care = []
        self.glide_edges = {}  # a slide's start or end -> where the note before or after it ends or begins
        self.samples = None
        self.highest = None

    def index(self, t):
        return int(min(max(round(t * self.rate), 0), self.length))

    def times(self, start, end):
        i0, i1 = self.index(start), self.index(end)
        return i0, i1, np.arange(i0, i1) / self.rate

    def add_note(self, onset, offset, midi, cents):
        self.notes.append({"onset_s": round(onset, 6), "offset_s": round(offset, 6), "midi": int(midi),
                           "cents": round(float(cents), 3)})

    def note_list(self):
        notes = []
        for note in sorted(self.notes, key=lambda n: n["onset_s"]):
            note = dict(note)
            note["onset_s"] = round(self.glide_edges.get(note["onset_s"], note["onset_s"]), 6)
            note["offset_s"] = round(self.glide_edges.get(note["offset_s"], note["offset_s"]), 6)
            notes.append(note)
        return notes

    def truth_json(self):
        frames = []
        count = int(math.floor((self.length - 1) / self.rate / FRAME_STEP_S)) + 1
        for i in range(count):
            t = i * FRAME_STEP_S
            s = min(int(round(t * self.rate)), self.length - 1)
            f0 = (-1.0 if self.unscored[s] else midi_hz(self.pitch[s])) if self.voiced[s] else 0.0
            frames.append([round(t, 4), round(f0, 4)])
        top = max(n["midi"] + n["cents"] / 100.0 for n in self.notes)
        # The detector's default top is C6 and reaches half a semitone above it; anything
        # higher needs a raised top note.
        # (The notes here are the ones played, so C6 is C6 whatever a held-out set moved them by.)
        highest = self.highest or ("C6" if top <= note_number("C6") - TRANSPOSE + 0.4 else "C8")
        return {
            "name": self.name,
            "category": self.category,
            "description": self.description,
            "sample_rate": self.rate,
            "bits": self.bits,
            "duration_s": round(self.length / self.rate, 6),
            "highest": highest,
            "frame_step_s": FRAME_STEP_S,
            "frames": frames,
            "notes": self.note_list(),
            "dont_care": [[round(a, 4), round(b, 4)] for a, b in self.dont_care],
        }


# ---------------------------------------------------------------------------------------------
# Synthesised lines: pitch and amplitude per sample, then harmonics summed with one running phase


def ramp(n, rising):
    """Raised-cosine ramp of n samples."""
    if n <= 0:
        return np.zeros(0)
    r = 0.5 - 0.5 * np.cos(np.pi * (np.arange(n) + 0.5) / n)
    return r if rising else r[::-1]


class Line:
    """A monophonic line drawn on a take: notes, glides and level changes."""

    def __init__(self, take):
        self.take = take

    def note(self, onset, offset, name, cents=0.0, attack=0.015, release=0.03, level=1.0,
             vibrato=None, drift_seed=None, drift_cents=0.0, record=True):
        """A held note from onset to offset; vibrato = (rate_hz, depth_cents, delay_s)."""
        take = self.take
        midi = note_number(name) if isinstance(name, str) else name
        cents = variant_cents(cents)
        i0, i1, t = take.times(onset, offset)
        centre = midi + cents / 100.0
        curve = np.full(i1 - i0, centre)
        if vibrato:
            vib_rate, depth, delay = vibrato
            rel = t - onset
            # The vibrato fades in over 0.15 s after its delay, as a player's does; it is a
            # sine around the note's centre, so the centre stays the note's pitch.
            fade = np.clip((rel - delay) / 0.15, 0.0, 1.0)
            curve += fade * depth / 100.0 * np.sin(2 * np.pi * vib_rate * np.maximum(rel - delay, 0.0))
        if drift_seed is not None and drift_cents > 0:
            rng = variant_rng(drift_seed)
            # Slow wander of a sung note: a few random points joined smoothly, zero mean.
            points = rng.standard_normal(int((offset - onset) / 0.12) + 3)
            x = np.linspace(0, 1, len(points))
            wander = np.interp(np.linspace(0, 1, i1 - i0), x, points)
            kernel = np.hanning(max(3, int(0.08 * take.rate)))
            wander = np.convolve(wander, kernel / kernel.sum(), mode="same")
            wander -= wander.mean()
            wander *= drift_cents / max(np.abs(wander).max(), 1e-9)
            curve += wander / 100.0
        take.pitch[i0:i1] = curve
        take.voiced[i0:i1] = True
        env = np.full(i1 - i0, level)
        na, nr = int(attack * take.rate), int(release * take.rate)
        if na:
            env[:na] *= ramp(na, True)
        if nr:
            env[-nr:] *= ramp(nr, False)
        take.amp[i0:i1] = env
        if record:
            take.add_note(onset, offset, midi, cents)

    def glide(self, start, end, from_pitch, to_pitch, level=1.0):
        """A smooth (S-shaped in log frequency) slide; the pitches are fractional MIDI numbers.

        The note before it ends where the slide leaves it by half a semitone, and the note
        after it begins where the slide comes within half a semitone of it: outside those
        times the pitch names the note, between them no note."""
        take = self.take
        i0, i1, t = take.times(start, end)
        x = (t - start) / (end - start)
        s = 0.5 - 0.5 * np.cos(np.pi * x)
        curve = from_pitch + (to_pitch - from_pitch) * s
        take.pitch[i0:i1] = curve
        take.voiced[i0:i1] = True
        take.amp[i0:i1] = level
        leave = t[int(np.argmax(np.abs(curve - from_pitch) > 0.5))]
        enter = t[int(np.argmax(np.abs(curve - to_pitch) <= 0.5))]
        take.glide_edges[round(start, 6)] = float(leave)
        take.glide_edges[round(end, 6)] = float(enter)

    def dip(self, start, end, depth_db, from_pitch, to_pitch):
        """A short drop in level (a re-articulation without silence); the pitch changes halfway."""
        take = self.take
        i0, i1, t = take.times(start, end)
        n = i1 - i0
        floor = 10 ** (depth_db / 20.0)
        half = n // 2
        # Down in a quarter of the dip, held, up in the last quarter.
        q = max(n // 4, 1)
        shape = np.full(n, floor)
        shape[:q] = 1.0 + (floor - 1.0) * ramp(q, True)
        shape[-q:] = floor + (1.0 - floor) * ramp(q, True)
        take.amp[i0:i1] = shape
        take.pitch[i0:i0 + half] = from_pitch
        take.pitch[i0 + half:i1] = to_pitch
        take.voiced[i0:i1] = True


def formant_gain(freq, formants):
    g = np.ones_like(freq)
    for centre, bandwidth in formants:
        g *= centre ** 2 / np.sqrt((centre ** 2 - freq ** 2) ** 2 + (bandwidth * freq) ** 2)
    return g


# An open "ah": first three formants and their bandwidths (Hz), a typical adult voice.
VOWEL_AH = [(730.0, 90.0), (1090.0, 110.0), (2440.0, 170.0)]


def harmonic_weights(timbre, k, f):
    """Amplitude of harmonic k (array) at frequency k*f (array) for a named timbre."""
    if timbre == "saw":
        return 1.0 / k
    if timbre == "mellow":
        return 0.6 ** (k - 1)
    if timbre == "bright":
        return 1.0 / k ** 0.7
    if timbre == "voice":
        # Glottal source falling 12 dB an octave, radiation rising 6: 1/k, shaped by the vowel.
        return formant_gain(k * f, VOWEL_AH) / k
    raise ValueError(timbre)


def synthesise(take, timbre="saw", max_harmonics=40, weak_fundamental_db=None, seed=0):
    """Sum of harmonics following take.pitch with take.amp; band-limited to stay below 0.45 rate."""
    rate = take.rate
    f0 = np.where(take.voiced, midi_hz(take.pitch), 0.0)
    # Keep the phase running through silences, so a legato change never clicks.
    phase = 2 * np.pi * np.cumsum(f0) / rate
    rng = variant_rng(seed)
    offsets = rng.uniform(0, 2 * np.pi, max_harmonics + 1)
    out = np.zeros(take.length)
    limit = min(0.45 * rate, 18000.0)
    safe_f0 = np.maximum(f0, 1.0)
    chunk = 1 << 16
    for c0 in range(0, take.length, chunk):
        c1 = min(c0 + chunk, take.length)
        f = safe_f0[c0:c1]
        ph = phase[c0:c1]
        acc = np.zeros(c1 - c0)
        w2 = harmonic_weights(timbre, np.full(c1 - c0, 2.0), f)
        for k in range(1, max_harmonics + 1):
            fk = k * f
            if fk.min() >= limit:
                break
            # Fade a harmonic out over the last 10 % below the limit so a glide cannot switch
            # one on or off abruptly.
            fade = np.clip((limit - fk) / (0.1 * limit), 0.0, 1.0)
            w = harmonic_weights(timbre, np.full(c1 - c0, float(k)), f)
            if k == 1 and weak_fundamental_db is not None:
                w = w2 * 10 ** (-weak_fundamental_db / 20.0)
            acc += fade * w * np.sin(k * ph + offsets[k])
        out[c0:c1] = acc
    return out * take.amp


def pink_noise(n, seed):
    rng = variant_rng(seed)
    white = rng.standard_normal(n)
    spectrum = np.fft.rfft(white)
    bins = np.arange(len(spectrum), dtype=float)
    bins[0] = 1.0
    spectrum /= np.sqrt(bins)
    spectrum[0] = 0.0
    pink = np.fft.irfft(spectrum, n)
    return pink / np.sqrt(np.mean(pink ** 2))


def add_noise(take, snr_db, seed):
    """Pink noise over the whole take, its level set against the signal where notes sound."""
    signal_power = np.mean(take.samples[take.voiced] ** 2)
    noise = pink_noise(take.length, seed) * math.sqrt(signal_power / 10 ** (snr_db / 10.0))
    take.samples = take.samples + noise


def add_breath(take, level_db, seed):
    """Faint broadband breath noise while a voice sings."""
    rng = variant_rng(seed)
    rms = math.sqrt(np.mean(take.samples[take.voiced] ** 2))
    noise = rng.standard_normal(take.length) * rms * 10 ** (level_db / 20.0)
    take.samples = take.samples + noise * (take.amp > 0)


# ---------------------------------------------------------------------------------------------
# WAV input and output (PCM 16 or 24 bit, mono)


def write_wav(path, samples, rate, bits, peak_db=-3.0):
    peak = np.abs(samples).max()
    x = samples * (10 ** (peak_db / 20.0) / peak if peak > 0 else 1.0)
    if bits == 16:
        data = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2").tobytes()
    elif bits == 24:
        q = np.clip(np.round(x * 8388607), -8388608, 8388607).astype("<i4")
        data = q.view(np.uint8).reshape(-1, 4)[:, :3].tobytes()
    else:
        raise ValueError(bits)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(data)


def read_wav(path):
    """Mono float samples and rate of a 16/24/32-bit PCM WAV (channels averaged)."""
    with wave.open(path, "rb") as w:
        channels, width, rate, count = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(count)
    if width == 2:
        x = np.frombuffer(raw, "<i2").astype(float) / 32768.0
    elif width == 3:
        b = np.frombuffer(raw, np.uint8).reshape(-1, 3).astype(np.int32)
        v = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
        v = np.where(v >= 1 << 23, v - (1 << 24), v)
        x = v.astype(float) / 8388608.0
    elif width == 4:
        x = np.frombuffer(raw, "<i4").astype(float) / 2147483648.0
    else:
        raise ValueError(width)
    return x.reshape(-1, channels).mean(axis=1), rate


def through_sox(samples, rate, effects, workdir, tail_s):
    """Runs samples through a sox effect chain, padded so that a tail is not cut."""
    dry = os.path.join(workdir, "dry.wav")
    wet = os.path.join(workdir, "wet.raw")
    write_wav(dry, samples, rate, 24, peak_db=-12.0)
    # Raw 32-bit float out: no header to parse, and no rounding before the take is levelled.
    subprocess.run(["sox", "-q", dry, "-t", "raw", "-e", "floating-point", "-b", "32", "-L", wet,
                    "pad", "0", str(tail_s)] + effects + ["remix", "-"], check=True)
    return np.fromfile(wet, dtype="<f4").astype(float)


# ---------------------------------------------------------------------------------------------
# General MIDI takes rendered by fluidsynth


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def standard_midi_file(events):
    """Format 0 file; events are (time_s, order, message bytes). One tick is one millisecond:
    1000 ticks a quarter note at a tempo of one quarter note a second."""
    track = bytearray(vlq(0) + b"\xff\x51\x03" + (1000000).to_bytes(3, "big"))
    last = 0
    for time_s, _, message in sorted(events, key=lambda e: (round(e[0] * 1000), e[1])):
        tick = int(round(time_s * 1000))
        track += vlq(tick - last) + message
        last = tick
    track += vlq(0) + b"\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, 1000) + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


class MidiMelody:
    """One instrument's monophonic line. Successive notes alternate between two channels, so a
    pitch bend for the next note never bends the release of the one before it."""

    BEND_RANGE_SEMITONES = 2

    def __init__(self, instrument, channels=(0, 1)):
        self.program = FLUID_PROGRAMS[instrument]
        self.instrument = instrument
        self.channels = channels
        self.events = []
        self.notes = []  # (on, off, midi, cents)
        for ch in channels:
            self.events += [
                (0.0, 0, bytes([0xC0 | ch, self.program])),
                # Pitch-bend range by RPN 0 (two semitones, the General MIDI default, set
                # explicitly so the bend to cents conversion does not rest on a default).
                (0.0, 1, bytes([0xB0 | ch, 101, 0])),
                (0.0, 2, bytes([0xB0 | ch, 100, 0])),
                (0.0, 3, bytes([0xB0 | ch, 6, self.BEND_RANGE_SEMITONES])),
                (0.0, 4, bytes([0xB0 | ch, 38, 0])),
                (0.0, 5, bytes([0xB0 | ch, 101, 127])),
                (0.0, 6, bytes([0xB0 | ch, 100, 127])),
                (0.0, 7, bytes([0xB0 | ch, 7, 110])),
                (0.0, 8, bytes([0xB0 | ch, 11, 127])),
            ]

    def note(self, on, off, name, cents=0.0, velocity=96):
        midi = note_number(name) if isinstance(name, str) else name
        cents = variant_cents(cents)
        # A held-out set's transposition may land on a note FluidR3 has no sample for (the
        # violin's A#6 renders as silence): such a note is left out, its time a rest, since no
        # tool can hear it. The benchmark's own takes never meet one and stay as they were.
        if VARIANT and not sounds_in_soundfont(self.program, midi):
            return
        ch = self.channels[len(self.notes) % len(self.channels)]
        bend = int(round(8192 + cents / (100.0 * self.BEND_RANGE_SEMITONES) * 8192))
        bend = min(max(bend, 0), 16383)
        # The bend goes out 20 ms before the note-on (on its own channel, silent since its
        # previous note ended), so the note starts at its pitch.
        self.events.append((max(on - 0.02, 0.0), 10, bytes([0xE0 | ch, bend & 0x7F, bend >> 7])))
        self.events.append((on, 30, bytes([0x90 | ch, midi, velocity])))
        self.events.append((off, 20, bytes([0x80 | ch, midi, 0])))
        self.notes.append((on, off, midi, cents))


@functools.lru_cache(maxsize=None)
def sounds_in_soundfont(program, midi):
    """Whether FluidR3 makes any sound at all for this note of this General MIDI program."""
    events = [(0.0, 0, bytes([0xC0, program])), (0.1, 30, bytes([0x90, midi, 96])), (0.4, 20, bytes([0x80, midi, 0]))]
    workdir = tempfile.mkdtemp(prefix="corvane-sf-")
    try:
        return bool(np.any(render_midi(events, 48000, workdir, 0.6) != 0.0))
    finally:
        shutil.rmtree(workdir)


def render_midi(events, rate, workdir, end_s):
    mid = os.path.join(workdir, "melody.mid")
    raw = os.path.join(workdir, "melody.raw")
    # A harmless controller at the end keeps the file (and the render) going through the tails.
    events = events + [(end_s, 99, bytes([0xB0, 11, 127]))]
    with open(mid, "wb") as f:
        f.write(standard_midi_file(events))
    subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", str(rate),
                    "-T", "raw", "-O", "float", "-E", "little", "-F", raw, SOUNDFONT, mid],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    x = np.fromfile(raw, dtype="<f4").astype(float).reshape(-1, 2).mean(axis=1)
    return x


def pitch_curve(x, rate, nominal_hz, times, window_s=0.04, span_cents=80.0, harmonics=8):
    """Pitch (cents from nominal_hz) of x around each of times, read within +-span_cents of the
    nominal pitch: the candidate whose first harmonics gather the most energy in a Hann window
    of window_s centred there, refined between the 2-cent steps by a parabola. NaN where the
    best candidate is at the edge of the span (no steady pitch near the nominal one).

    This is only ever used where the note is known to within a fraction of a semitone (a
    rendered MIDI note), so the search cannot wander to another octave or note."""
    step = 2.0
    cents = np.arange(-span_cents, span_cents + step / 2, step)
    ks = np.arange(1, harmonics + 1)
    freqs = (nominal_hz * 2 ** (cents / 1200.0))[:, None] * ks[None, :]
    keep = freqs < 0.45 * rate
    n = int(window_s * rate)
    t = np.arange(n) / rate
    basis = np.exp(-2j * np.pi * freqs.reshape(-1)[:, None] * t[None, :]) * np.hanning(n)[None, :]
    padded = np.concatenate([np.zeros(n), x, np.zeros(n)])
    starts = np.round(np.asarray(times) * rate).astype(int) - n // 2 + n
    frames = np.stack([padded[s:s + n] for s in starts], axis=1)
    energy = (np.abs(basis @ frames).reshape(len(cents), harmonics, -1) * keep[:, :, None]).sum(axis=1)
    best = energy.argmax(axis=0)
    out = np.full(len(starts), np.nan)
    for j, i in enumerate(best):
        if 0 < i < len(cents) - 1:
            a, b, c = energy[i - 1, j], energy[i, j], energy[i + 1, j]
            shift = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) != 0 else 0.0
            out[j] = cents[i] + step * shift
    return out


def fluid_take(name, rate, duration, melody, release_s, description="", bits=16, workdir=None):
    """A General MIDI take whose truth is read from the rendered notes themselves.

    FluidR3's samples are not all in tune and some carry their player's vibrato. As
    --measure-soundfont reads them (median over a held note): trumpet, clarinet and flute within
    2 cents of equal temperament, the flute with a vibrato of about +-8 cents; the violin within
    4 cents up to G5 but 11 cents flat on A5 and B5 and 14 sharp on G6 and A6, always with a
    vibrato of +-15 to +-40 cents; the choir aahs an ensemble 11 to 32 cents flat whose pitch
    spreads over +-30 cents or more. So each note's pitch curve is read from the render,
    within 80 cents of the note and bend sent (see pitch_curve), and the note's centre is the
    median of that curve; what was sent stays in the note list as nominal."""
    take = Take(name, "fluidsynth", rate, duration, bits, description)
    take.samples = np.zeros(take.length)
    x = render_midi(melody.events, rate, workdir, duration)
    n = min(len(x), take.length)
    take.samples[:n] = x[:n]
    onsets = sorted(on + FLUID_LATENCY_S for on, _, _, _ in melody.notes)
    for on, off, midi, cents in melody.notes:
        onset = on + FLUID_LATENCY_S
        offset = off + FLUID_LATENCY_S
        i0, i1 = take.index(onset), take.index(offset)
        # Read the pitch every 5 ms over the note from the render of this take alone.
        grid = np.arange(math.ceil(onset / FRAME_STEP_S), math.floor(offset / FRAME_STEP_S) + 1) * FRAME_STEP_S
        nominal = midi + cents / 100.0
        curve = pitch_curve(take.samples, rate, midi_hz(nominal), grid)
        steady = (grid >= onset + 0.05) & (grid <= offset - 0.05) & ~np.isnan(curve)
        centre = cents + float(np.median(curve[steady]))
        sample_times = np.arange(i0, i1) / rate
        known = ~np.isnan(curve)
        take.pitch[i0:i1] = nominal + np.interp(sample_times, grid[known], curve[known]) / 100.0
        take.voiced[i0:i1] = True
        # Where no pitch near the note could be read the frame is left out of the score.
        nearest = np.clip(np.round((sample_times - grid[0]) / FRAME_STEP_S).astype(int), 0, len(grid) - 1)
        take.unscored[i0:i1] = ~known[nearest]
        take.amp[i0:i1] = 1.0
        # A sample far enough out of tune is nearer the next note: name the nearest one.
        nearest_note = int(round(midi + centre / 100.0))
        take.add_note(onset, offset, nearest_note, centre - 100.0 * (nearest_note - midi))
        take.notes[-1]["nominal"] = {"midi": int(midi), "cents": cents}
        # The release rings on after the note-off until the next note or release_s.
        tail_end = min([offset + release_s] + [s for s in onsets if s >= offset])
        if tail_end > offset:
            take.dont_care.append((offset, tail_end))
    return take


# ---------------------------------------------------------------------------------------------
# The takes


def steady_takes():
    takes = []
    # Note, detuning, rate, bits: C2..C7, harmonic-rich, spread over the sample rates and depths.
    plan = [("C2", -23, 48000, 16, "saw"), ("G2", 11, 48000, 24, "saw"), ("E3", 37, 48000, 16, "bright"),
            ("C4", -23, 44100, 16, "saw"), ("A4", 11, 48000, 24, "mellow"), ("E5", 37, 48000, 16, "saw"),
            ("C6", -23, 48000, 16, "bright"), ("G6", 11, 44100, 24, "saw"), ("C7", -17, 48000, 16, "mellow")]
    for i, (name, cents, rate, bits, timbre) in enumerate(plan):
        take = Take(f"steady_{name}_{cents:+d}c", "steady", rate, 2.6, bits,
                    f"{name} {cents:+d} cents, {timbre} timbre, 1.8 s with attack and release")
        Line(take).note(0.3, 2.1 + 0.05 * i, name, cents, attack=0.02, release=0.05)
        take.samples = synthesise(take, timbre, seed=100 + i)
        takes.append(take)
    return takes


def vibrato_takes():
    takes = []
    plan = [("A3", 8, 30, 48000), ("D4", -12, 50, 48000), ("A4", 0, 50, 44100), ("E5", 15, 30, 48000)]
    for i, (name, cents, depth, rate) in enumerate(plan):
        take = Take(f"vibrato_{name}_{depth}c", "vibrato", rate, 3.0, 16,
                    f"{name} {cents:+d} cents with 5.5 Hz vibrato of +-{depth} cents")
        Line(take).note(0.25, 2.65, name, cents, attack=0.03, release=0.06, vibrato=(5.5, depth, 0.0))
        take.samples = synthesise(take, "bright", seed=200 + i)
        takes.append(take)
    return takes


def voice_phrase(take, notes, start, seed, gap=0.0, vibrato_depth=20.0, level=1.0):
    """A sung phrase: (name, cents, length_s) notes with gentle wander and late vibrato."""
    line = Line(take)
    t = start
    for j, (name, cents, length) in enumerate(notes):
        vib = (5.2, vibrato_depth, 0.35) if length >= 0.6 else None
        attack = 0.04 if (j == 0 or gap > 0) else 0.0
        release = 0.06 if (j == len(notes) - 1 or gap > 0) else 0.0
        line.note(t, t + length, name, cents, attack=attack, release=release, level=level, vibrato=vib,
                  drift_seed=seed + j, drift_cents=4.0)
        t += length + gap
    return t


def voice_takes():
    takes = []
    take = Take("voice_E4_B4_phrase", "voice", 48000, 4.4, 24,
                "sung 'ah', fundamental 20 dB under the 2nd harmonic, E4..B4 with small gaps")
    voice_phrase(take, [("E4", -8, 0.7), ("F#4", 12, 0.45), ("G#4", -15, 0.45), ("A4", 5, 0.9), ("B4", -20, 0.9)],
                 0.3, seed=300, gap=0.06)
    takes.append(take)

    take = Take("voice_low_A2_E3", "voice", 48000, 4.0, 16,
                "low sung 'ah', weak fundamental, A2..E3 legato")
    voice_phrase(take, [("A2", 10, 0.8), ("C3", -18, 0.6), ("D3", 6, 0.6), ("E3", -9, 1.1)], 0.3, seed=310)
    takes.append(take)

    take = Take("voice_G3_D4_44k", "voice", 44100, 3.8, 16,
                "sung 'ah' at 44.1 kHz, weak fundamental, G3..D4 with 80 ms gaps")
    voice_phrase(take, [("G3", -14, 0.8), ("B3", 22, 0.6), ("D4", -5, 1.2), ("B3", 0, 0.5)], 0.3, seed=320,
                 gap=0.08)
    takes.append(take)
    for i, take in enumerate(takes):
        take.samples = synthesise(take, "voice", max_harmonics=30, weak_fundamental_db=20.0, seed=330 + i)
        add_breath(take, -40.0, seed=340 + i)
    return takes


def repeat_takes():
    takes = []
    detunes = [0, -20, 20, 0]

    take = Take("repeats_D4_gaps", "repeats", 48000, 3.2, 16,
                "D4 four times (0, -20, +20, 0 cents), 40 ms of silence between")
    line = Line(take)
    t = 0.3
    for cents in detunes:
        line.note(t, t + 0.6, "D4", cents, attack=0.01, release=0.015)
        t += 0.6 + 0.04
    take.samples = synthesise(take, "saw", seed=400)
    takes.append(take)

    take = Take("repeats_A4_dips", "repeats", 48000, 3.2, 24,
                "A4 four times (0, -20, +20, 0 cents), re-articulated by 40 ms dips of -20 dB")
    line = Line(take)
    t = 0.3
    for j, cents in enumerate(detunes):
        line.note(t, t + 0.6, "A4", cents, attack=0.01 if j == 0 else 0.0, release=0.015 if j == 3 else 0.0)
        if j < 3:
            line.dip(t + 0.6, t + 0.64, -20.0, note_number("A4") + cents / 100.0,
                     note_number("A4") + detunes[j + 1] / 100.0)
        t += 0.64
    take.samples = synthesise(take, "bright", seed=410)
    takes.append(take)

    take = Take("repeats_voice_F4_dips", "repeats", 48000, 3.4, 16,
                "sung F4 four times (0, -20, +20, 0 cents), weak fundamental, 40 ms dips of -20 dB")
    line = Line(take)
    t = 0.3
    for j, cents in enumerate(detunes):
        line.note(t, t + 0.65, "F4", cents, attack=0.03 if j == 0 else 0.0, release=0.05 if j == 3 else 0.0,
                  drift_seed=420 + j, drift_cents=3.0)
        if j < 3:
            line.dip(t + 0.65, t + 0.69, -20.0, note_number("F4") + cents / 100.0,
                     note_number("F4") + detunes[j + 1] / 100.0)
        t += 0.69
    take.samples = synthesise(take, "voice", max_harmonics=30, weak_fundamental_db=20.0, seed=425)
    add_breath(take, -40.0, seed=426)
    takes.append(take)
    return takes


def legato_glide_takes():
    takes = []
    take = Take("legato_C4_G4", "legato/glide", 48000, 3.6, 16,
                "C4 D4 E4 F4 G4 E4 C4, joined with no gap, each detuned")
    line = Line(take)
    t = 0.3
    plan = [("C4", 5), ("D4", -15), ("E4", 25), ("F4", -10), ("G4", 0), ("E4", -30), ("C4", 12)]
    for j, (name, cents) in enumerate(plan):
        line.note(t, t + 0.42, name, cents, attack=0.02 if j == 0 else 0.0, release=0.04 if j == len(plan) - 1 else 0.0)
        t += 0.42
    take.samples = synthesise(take, "saw", seed=500)
    takes.append(take)

    take = Take("glide_portamento_300ms", "legato/glide", 48000, 4.0, 16,
                "G3 -> D4 -> B3 -> G4 with a 300 ms portamento between each pair")
    line = Line(take)
    plan = [("G3", -6, 0.6), ("D4", 14, 0.5), ("B3", -20, 0.5), ("G4", 8, 0.7)]
    t = 0.3
    for j, (name, cents, length) in enumerate(plan):
        line.note(t, t + length, name, cents, attack=0.02 if j == 0 else 0.0, release=0.05 if j == len(plan) - 1 else 0.0)
        t += length
        if j + 1 < len(plan):
            nxt = plan[j + 1]
            line.glide(t, t + 0.3, note_number(name) + cents / 100.0, note_number(nxt[0]) + nxt[1] / 100.0)
            t += 0.3
    take.samples = synthesise(take, "bright", seed=510)
    takes.append(take)

    take = Take("glide_slow_A3_E4", "legato/glide", 48000, 4.0, 24,
                "A3 held, a 1.5 s slide up to E4, E4 held")
    line = Line(take)
    line.note(0.3, 1.0, "A3", 4, attack=0.03, release=0.0)
    line.glide(1.0, 2.5, note_number("A3") + 0.04, note_number("E4") - 0.12)
    line.note(2.5, 3.5, "E4", -12, attack=0.0, release=0.05)
    take.samples = synthesise(take, "mellow", seed=520)
    takes.append(take)
    return takes


def fast_takes():
    takes = []
    scale = ["C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5", "B4", "A4", "G4", "F4", "E4", "D4", "C4"]
    for length, rate, seed in [(0.08, 48000, 600), (0.06, 44100, 610)]:
        ms = int(round(length * 1000))
        take = Take(f"fast_run_{ms}ms", "fast", rate, 0.6 + len(scale) * length + 0.3, 16,
                    f"a C major run up and down, {ms} ms notes joined, each detuned")
        line = Line(take)
        rng = variant_rng(seed)
        t = 0.3
        for j, name in enumerate(scale):
            cents = int(rng.integers(-25, 26))
            line.note(t, t + length, name, cents, attack=0.008 if j == 0 else 0.0,
                      release=0.015 if j == len(scale) - 1 else 0.0)
            t += length
        take.samples = synthesise(take, "bright", seed=seed + 1)
        takes.append(take)
    return takes


def edge_takes():
    take = Take("edge_F4_A3_A4", "edge", 48000, 2.4, 16,
                "F4 held 0.85 s, a 45 ms A3, then A4, joined")
    line = Line(take)
    line.note(0.3, 1.15, "F4", -5, attack=0.02, release=0.0)
    line.note(1.15, 1.195, "A3", 10, attack=0.0, release=0.0)
    line.note(1.195, 2.0, "A4", -8, attack=0.0, release=0.05)
    take.samples = synthesise(take, "saw", seed=700)
    return [take]


def melody(instrument, notes, gap, velocity=None):
    """A General MIDI phrase from 0.3 s: (name, cents, seconds) one after another, gap apart."""
    phrase = MidiMelody(instrument)
    t = 0.3
    for name, cents, length in notes:
        if velocity is None:
            phrase.note(t, t + length, name, cents)
        else:
            phrase.note(t, t + length, name, cents, velocity=velocity)
        t += length + gap
    return phrase


def fluid_parts():
    """(name, rate, duration, melody, release_s, description) for the General MIDI takes."""
    parts = []

    violin = melody("violin", [("G4", 0, 0.6), ("A4", -15, 0.5), ("B4", 20, 0.5), ("D5", -10, 0.6), ("E5", 8, 0.9)], gap=0.05)
    parts.append(("fluid_violin_G4_E5", 48000, 4.2, violin, 0.35, "violin phrase G4..E5, bent detunings"))

    violin = melody("violin", [("G5", 10, 0.5), ("A5", -12, 0.5), ("B5", 15, 0.5), ("C6", -10, 1.0)], gap=0.05)
    parts.append(("fluid_violin_C6", 48000, 3.6, violin, 0.35, "violin phrase rising to C6 (default top)"))

    violin = melody("violin", [("D6", -8, 0.5), ("E6", 12, 0.5), ("G6", -15, 0.5), ("A6", 10, 0.5), ("C7", -5, 0.9)], gap=0.05)
    parts.append(("fluid_violin_D6_C7", 48000, 4.0, violin, 0.35, "violin phrase above C6 up to C7 (needs --highest C8)"))

    flute = melody("flute", [("C5", -10, 0.5), ("E5", 18, 0.5), ("G5", -5, 0.5), ("A5", 12, 0.5), ("F5", -20, 0.8)], gap=0.06)
    parts.append(("fluid_flute_C5_A5", 48000, 3.9, flute, 0.25, "flute phrase C5..A5"))

    trumpet = MidiMelody("trumpet")
    t = 0.3
    for cents in [0, -20, 20, 0]:
        trumpet.note(t, t + 0.45, "G4", cents, velocity=100)
        t += 0.45 + 0.08
    parts.append(("fluid_trumpet_G4_tongued", 48000, 3.0, trumpet, 0.2,
                  "trumpet G4 tongued four times at 0, -20, +20, 0 cents"))

    trumpet = melody("trumpet", [("C4", 12, 0.5), ("E4", -8, 0.5), ("G4", 15, 0.5), ("C5", -18, 0.9)], gap=0.05)
    parts.append(("fluid_trumpet_C4_C5", 48000, 3.4, trumpet, 0.2, "trumpet arpeggio C4..C5"))

    clarinet = melody("clarinet", [("E3", -12, 0.6), ("G3", 10, 0.5), ("B3", -20, 0.5), ("D4", 5, 0.5), ("G4", 16, 0.8)], gap=0.05)
    parts.append(("fluid_clarinet_E3_G4", 48000, 4.0, clarinet, 0.2, "clarinet phrase E3..G4"))

    choir = melody("choir", [("A3", 8, 0.8), ("C4", -14, 0.7), ("E4", 20, 0.7), ("D4", -6, 1.0)], gap=0.08, velocity=100)
    parts.append(("fluid_choir_A3_E4", 48000, 4.4, choir, 0.45, "choir aahs phrase A3..E4"))

    flute = melody("flute", [("A4", 15, 0.6), ("B4", -10, 0.4), ("C#5", 20, 0.4), ("E5", -15, 0.9)], gap=0.05)
    parts.append(("fluid_flute_A4_E5_44k", 44100, 3.4, flute, 0.25, "flute phrase at 44.1 kHz"))
    return parts


def fluid_takes(workdir):
    return [fluid_take(name, rate, duration, melody, release, description, workdir=workdir)
            for name, rate, duration, melody, release, description in fluid_parts()]


def noise_takes(workdir):
    takes = []
    take = Take("noise_A4_20dB", "noise", 48000, 2.6, 16, "A4 +11 cents steady, pink noise at 20 dB SNR")
    Line(take).note(0.3, 2.2, "A4", 11, attack=0.02, release=0.05)
    take.samples = synthesise(take, "mellow", seed=800)
    add_noise(take, 20.0, seed=801)
    takes.append(take)

    take = Take("noise_legato_10dB", "noise", 48000, 3.6, 16, "the legato C4..G4 line in pink noise at 10 dB SNR")
    line = Line(take)
    t = 0.3
    for j, (name, cents) in enumerate([("C4", 5), ("D4", -15), ("E4", 25), ("F4", -10), ("G4", 0), ("E4", -30), ("C4", 12)]):
        line.note(t, t + 0.42, name, cents, attack=0.02 if j == 0 else 0.0, release=0.04 if j == 6 else 0.0)
        t += 0.42
    take.samples = synthesise(take, "saw", seed=810)
    add_noise(take, 10.0, seed=811)
    takes.append(take)

    take = Take("noise_voice_20dB", "noise", 48000, 4.4, 16, "the sung E4..B4 phrase in pink noise at 20 dB SNR")
    voice_phrase(take, [("E4", -8, 0.7), ("F#4", 12, 0.45), ("G#4", -15, 0.45), ("A4", 5, 0.9), ("B4", -20, 0.9)],
                 0.3, seed=300, gap=0.06)
    take.samples = synthesise(take, "voice", max_harmonics=30, weak_fundamental_db=20.0, seed=820)
    add_noise(take, 20.0, seed=821)
    takes.append(take)

    violin = melody("violin", [("D5", 10, 0.6), ("C5", -15, 0.5), ("A4", 20, 0.5), ("G4", -5, 0.9)], gap=0.05)
    take = fluid_take("noise_violin_10dB", 48000, 3.6, violin, 0.35, "violin phrase in pink noise at 10 dB SNR",
                      workdir=workdir)
    take.category = "noise"
    add_noise(take, 10.0, seed=830)
    takes.append(take)
    return takes


def reverb_takes(workdir):
    takes = []
    take = Take("reverb_phrase_G3_D5", "reverb", 48000, 4.6, 16,
                "G3 B3 D4 G4 D5 with short gaps, through sox reverb (room 100 %, reverberance 60 %)")
    line = Line(take)
    t = 0.3
    for name, cents, length in [("G3", 10, 0.6), ("B3", -15, 0.5), ("D4", 20, 0.5), ("G4", -8, 0.6), ("D5", 5, 0.9)]:
        line.note(t, t + length, name, cents, attack=0.015, release=0.03)
        t += length + 0.1
    take.samples = synthesise(take, "bright", seed=900)
    takes.append(take)

    take = Take("reverb_voice_G3_D4", "reverb", 48000, 4.2, 16,
                "the sung G3..D4 phrase through sox reverb (reverberance 50 %)")
    voice_phrase(take, [("G3", -14, 0.8), ("B3", 22, 0.6), ("D4", -5, 1.2), ("B3", 0, 0.5)], 0.3, seed=320, gap=0.08)
    take.samples = synthesise(take, "voice", max_harmonics=30, weak_fundamental_db=20.0, seed=910)
    add_breath(take, -40.0, seed=911)
    takes.append(take)

    settings = REVERB_SETTINGS[VARIANT % len(REVERB_SETTINGS)]
    effects = [["reverb"] + list(settings[0]), ["reverb"] + list(settings[1])]
    if VARIANT:
        for i in range(3):
            take, reverb = drawn_reverb_take(i, workdir)
            takes.append(take)
            effects.append(reverb)

    for take, effect in zip(takes, effects):
        wet = through_sox(take.samples, take.rate, effect, workdir, tail_s=0.0)
        n = min(len(wet), take.length)
        take.samples = np.zeros(take.length)
        take.samples[:n] = wet[:n]
        # The tail rings for a while after each note; a pitch heard there is no false alarm.
        onsets = sorted(n["onset_s"] for n in take.notes)
        for note in take.notes:
            later = [o for o in onsets if o >= note["offset_s"]]
            end = min([note["offset_s"] + 0.6] + later)
            take.dont_care.append((note["offset_s"], end))
    return takes


def drawn_reverb_take(i, workdir):
    """A held-out set's extra reverb take: a phrase of random steps of up to a sixth, sung with a
    weak fundamental, played bright, or on a General MIDI trumpet, with short gaps or none, and
    the sox reverb that it is to go through."""
    rng = variant_rng(950 + i)
    kind = ["voice", "bright", "trumpet"][i]
    midi = int(rng.integers(52, 63))
    gap = float(rng.choice([0.0, 0.05, 0.1])) if kind != "trumpet" else 0.05
    notes = []
    for _ in range(5):
        notes.append((midi, round(float(rng.uniform(-25.0, 25.0)), 1), round(float(rng.uniform(0.4, 0.8)), 2)))
        # A step that would leave the range is taken the other way: clipped, it would hold the
        # same note legato, which is one note to any ear but two in the truth.
        step = int(rng.choice([-9, -8, -5, -4, -3, 3, 4, 5, 8, 9]))
        midi = midi + step if 48 <= midi + step <= 72 else midi - step
    duration = 0.3 + sum(n[2] + gap for n in notes) + 0.6
    name = f"reverb_drawn_{kind}_{i}"
    description = f"{kind} phrase of random steps through sox reverb"
    # note_number moves named notes up with the variant: these numbers move the same way.
    notes = [(m + TRANSPOSE, c, l) for m, c, l in notes]
    if kind == "trumpet":
        take = fluid_take(name, 48000, duration, melody("trumpet", notes, gap), 0.2, description, workdir=workdir)
        take.category = "reverb"
    else:
        take = Take(name, "reverb", 48000, duration, 16, description)
        if kind == "voice":
            voice_phrase(take, notes, 0.3, seed=960 + i, gap=gap)
            take.samples = synthesise(take, "voice", max_harmonics=30, weak_fundamental_db=20.0, seed=970 + i)
            add_breath(take, -40.0, seed=980 + i)
        else:
            line = Line(take)
            t = 0.3
            for m, c, length in notes:
                line.note(t, t + length, m, c, attack=0.015 if gap or t == 0.3 else 0.0, release=0.03 if gap else 0.0)
                t += length + gap
            take.samples = synthesise(take, "bright", seed=990 + i)
    reverb = ["reverb", str(int(rng.integers(40, 86))), str(int(rng.integers(30, 71))), str(int(rng.integers(60, 101)))]
    return take, reverb


def all_takes(workdir):
    return (steady_takes() + vibrato_takes() + voice_takes() + repeat_takes() + legato_glide_takes() +
            fast_takes() + edge_takes() + fluid_takes(workdir) + noise_takes(workdir) + reverb_takes(workdir))


# ---------------------------------------------------------------------------------------------
# Measuring the soundfont: how late a note sounds and how in tune its sample is


def measure_soundfont(notes_by_instrument):
    rate = 48000
    workdir = tempfile.mkdtemp(prefix="corvane-sf-")
    try:
        for instrument, names in notes_by_instrument.items():
            print(f"{instrument}:")
            for name in names:
                melody = MidiMelody(instrument, channels=(0,))
                melody.note(0.5, 2.0, name, 0.0)
                x = render_midi(melody.events, rate, workdir, 3.0)
                env = np.abs(x)
                first = int(np.argmax(env > env.max() * 10 ** (-30 / 20.0)))
                latency_ms = (first / rate - 0.5) * 1000.0
                curve = pitch_curve(x, rate, midi_hz(note_number(name)), np.arange(0.6, 1.95, 0.005))
                read = curve[~np.isnan(curve)]
                if len(read) == 0:
                    print(f"  {name:4s}: no pitch within 80 cents")
                    continue
                q1, median, q3 = np.percentile(read, [25, 50, 75])
                print(f"  {name:4s} midi {note_number(name):3d}: latency {latency_ms:5.1f} ms, median {median:+6.1f} "
                      f"cents, quartiles {q1:+6.1f}..{q3:+6.1f}, range {read.min():+6.1f}..{read.max():+6.1f}, "
                      f"{100.0 * len(read) / len(curve):.0f} % read")
    finally:
        shutil.rmtree(workdir)


def fluid_notes_used():
    used = {}
    for _, _, _, melody, _, _ in fluid_parts():
        used.setdefault(melody.instrument, set()).update(midi for _, _, midi, _ in melody.notes)
    used.setdefault("violin", set()).update(note_number(n) for n in ["D5", "C5", "A4", "G4"])
    names = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
    return {k: [f"{names[m % 12]}{m // 12 - 1}" for m in sorted(v)] for k, v in used.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir", nargs="?")
    parser.add_argument("--measure-soundfont", action="store_true")
    parser.add_argument("--only", help="make only the takes whose name contains this text")
    parser.add_argument("--variant", type=int, default=0,
                        help="make held-out set N (1, 2, ...) instead of the benchmark's takes")
    args = parser.parse_args()
    if args.variant < 0:
        parser.error("--variant is 0 (the benchmark's takes) or a held-out set 1, 2, ...")
    set_variant(args.variant)
    if args.measure_soundfont:
        measure_soundfont(fluid_notes_used())
        return
    if not args.out_dir:
        parser.error("give the folder to write the takes into")
    os.makedirs(args.out_dir, exist_ok=True)
    workdir = tempfile.mkdtemp(prefix="corvane-takes-")
    try:
        takes = all_takes(workdir)
    finally:
        shutil.rmtree(workdir)
    written = 0
    for take in takes:
        if args.only and args.only not in take.name:
            continue
        written += 1
        # Takes sit at different levels, as recordings do: from -3 to -15 dBFS peak.
        peak_db = [-3.0, -6.0, -10.0, -15.0][sum(map(ord, take.name)) % 4]
        write_wav(os.path.join(args.out_dir, take.name + ".wav"), take.samples, take.rate, take.bits, peak_db)
        with open(os.path.join(args.out_dir, take.name + ".json"), "w") as f:
            json.dump(take.truth_json(), f, separators=(",", ":"))
    print(f"{written} takes written to {args.out_dir}", file=sys.stderr)


if __name__ == "__main__":
    main()
