#!/usr/bin/python3
"""Scores corvane-analyze, Praat and aubio against the truth of the takes make_takes.py wrote.

    score.py TAKES_DIR [--corvane PATH [--label NAME]]... [--tools corvane,praat,aubio]
                       [--only TEXT] [--per-take] [--json FILE]

Prints two Markdown tables: one row per tool with the frame, voicing, note and CPU figures, and
the share of frames within 50 cents per category of take. --corvane may be given more than once
(each with its --label, in the same order) to set two builds side by side; without it the
build/corvane-analyze of this work tree is used. For each build two rows are scored: "review",
the take reviewer's pitch track (--track; left out where the build has no such option) and
"frames (--raw)", the detector's own frames. Both use the build's --notes for the note columns.
"""

import argparse
import bisect
import csv
import glob
import io
import json
import math
import os
import resource
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

TRANSITION_S = 0.030      # frames this close to a note's start or end are not scored
ONSET_TOLERANCE_S = 0.050
PITCH_TOLERANCE = 0.5     # semitones: 50 cents
OFFSET_TOLERANCE_S = 0.050
OFFSET_TOLERANCE_SHARE = 0.2
MISSED_OVERLAP_SHARE = 0.2

PRAAT_SCRIPT = """form Pitch
    sentence Wav
    positive Ceiling 1100
endform
sound = Read from file: wav$
pitch = To Pitch: 0.01, 60, ceiling
n = Get number of frames
for i to n
    t = Get time from frame number: i
    f = Get value in frame: i, "Hertz"
    if f = undefined
        f = 0
    endif
    appendInfoLine: fixed$(t, 6), " ", fixed$(f, 4)
endfor
"""


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


class Run:
    """One command's output and the CPU time it took (it is waited for, so its time counts)."""

    def __init__(self, command):
        before = cpu_seconds()
        done = subprocess.run(command, capture_output=True, text=True)
        self.cpu = cpu_seconds() - before
        self.ok = done.returncode == 0
        self.stdout = done.stdout
        self.stderr = done.stderr


def read_csv_rows(text):
    return list(csv.DictReader(io.StringIO(text)))


# ---------------------------------------------------------------------------------------------
# The tools. Each gives, per take, frames (centre times and f0, 0 where it hears no pitch) and
# notes (onset, offset, pitch in fractional MIDI numbers), or None where it has none.


class Tool:
    name = ""
    has_notes = False

    def __init__(self):
        self.cpu_pitch = 0.0
        self.cpu_notes = 0.0
        self.failures = []

    def frames(self, take):
        raise NotImplementedError

    def notes(self, take):
        return None


class CorvaneBuild:
    """One corvane-analyze binary; its --notes output is shared by the rows that score it."""

    def __init__(self, path, label):
        self.path = path
        self.label = label
        self.cache = {}
        self.cpu_notes = 0.0
        self.failures = []
        help_run = Run([path, "--help"])
        self.has_track = "--track" in help_run.stdout

    def notes(self, take):
        if take.name not in self.cache:
            run = Run([self.path, "--notes", "--scale", "chromatic", "--highest", take.highest, take.wav])
            self.cpu_notes += run.cpu
            if not run.ok:
                self.failures.append(f"{take.name} notes: {run.stderr.strip()[:200]}")
            notes = []
            if run.ok:
                for row in read_csv_rows(run.stdout):
                    notes.append((float(row["start_s"]), float(row["end_s"]),
                                  int(row["midi_note"]) + float(row["median_cents"]) / 100.0))
            self.cache[take.name] = notes if run.ok else None
        return self.cache[take.name]


class CorvaneFrames(Tool):
    has_notes = True

    def __init__(self, build, mode):
        super().__init__()
        self.build = build
        self.mode = mode
        self.name = f"{build.label} review" if mode == "track" else f"{build.label} frames (--raw)"

    def frames(self, take):
        run = Run([self.build.path, "--" + self.mode, "--highest", take.highest, take.wav])
        self.cpu_pitch += run.cpu
        if not run.ok:
            self.failures.append(f"{take.name}: {run.stderr.strip()[:200]}")
            return None
        # --raw stamps a 2048-sample frame with its start, --track with its centre.
        shift = 1024.0 / take.rate if self.mode == "raw" else 0.0
        times, f0 = [], []
        for row in read_csv_rows(run.stdout):
            times.append(float(row["time_s"]) + shift)
            value = row.get("frequency_hz") or ""
            f0.append(float(value) if value else 0.0)
        return times, f0

    def notes(self, take):
        return self.build.notes(take)

    @property
    def cpu_notes_total(self):
        return self.build.cpu_notes


class Praat(Tool):
    name = "Praat (ac, 10 ms)"

    def __init__(self, workdir):
        super().__init__()
        self.script = os.path.join(workdir, "pitch.praat")
        with open(self.script, "w") as f:
            f.write(PRAAT_SCRIPT)

    def frames(self, take):
        ceiling = "4400" if take.highest == "C8" else "1100"
        # Praat reads a relative path from the script's folder, not from ours.
        run = Run(["praat", "--run", self.script, os.path.abspath(take.wav), ceiling])
        self.cpu_pitch += run.cpu
        if not run.ok:
            self.failures.append(f"{take.name}: {run.stderr.strip()[:200]}")
            return None
        times, f0 = [], []
        for line in run.stdout.splitlines():
            parts = line.split()
            if len(parts) == 2:
                times.append(float(parts[0]))
                f0.append(float(parts[1]))
        return times, f0


class Aubio(Tool):
    name = "aubio (yinfft)"
    has_notes = True
    HOP = 512
    BUFFER = 2048

    def __init__(self):
        super().__init__()
        self.last_frames = {}

    def frames(self, take):
        run = Run(["aubiopitch", "-i", take.wav, "-r", str(take.rate), "-H", str(self.HOP), "-B", str(self.BUFFER),
                   "-p", "yinfft", "-u", "Hz"])
        self.cpu_pitch += run.cpu
        if not run.ok:
            self.failures.append(f"{take.name}: {run.stderr.strip()[:200]}")
            return None
        # aubiopitch stamps each estimate with the start of the newest hop of its sliding
        # buffer, which ends a hop later: the buffer's centre is (HOP - BUFFER/2) samples after
        # the stamp (10.7 ms before it at 512/2048, 48 kHz). Measured on a pitch step with hops
        # of 64 and 512 samples: the estimate changes when that centre crosses the step.
        shift = (self.HOP - self.BUFFER / 2) / take.rate
        times, f0 = [], []
        for line in run.stdout.splitlines():
            parts = line.split()
            if len(parts) == 2:
                times.append(float(parts[0]) + shift)
                f0.append(float(parts[1]))
        self.last_frames[take.name] = (times, f0)
        return times, f0

    def notes(self, take):
        run = Run(["aubionotes", "-i", take.wav, "-r", str(take.rate)])
        self.cpu_notes += run.cpu
        if not run.ok:
            self.failures.append(f"{take.name} notes: {run.stderr.strip()[:200]}")
            return None
        notes = []
        times, f0 = self.last_frames.get(take.name, ([], []))
        for line in run.stdout.splitlines():
            parts = line.split()
            # Note rows are "midi onset offset"; lone numbers between them are not notes.
            if len(parts) != 3:
                continue
            midi, onset, offset = (float(p) for p in parts)
            if midi <= 0:
                continue
            # aubionotes gives whole semitones only; the note's cents are read as the median of
            # aubiopitch's frames inside it that lie within 50 cents of that semitone.
            inside = [69 + 12 * math.log2(f / 440.0) for t, f in zip(times, f0) if onset <= t < offset and f > 0]
            near = [p for p in inside if abs(p - midi) <= 0.5]
            notes.append((onset, offset, statistics.median(near) if near else midi))
        return notes


# ---------------------------------------------------------------------------------------------
# Takes and scores


class TakeTruth:
    def __init__(self, json_path):
        with open(json_path) as f:
            data = json.load(f)
        self.name = data["name"]
        self.category = data["category"]
        self.rate = data["sample_rate"]
        self.highest = data["highest"]
        self.duration = data["duration_s"]
        self.frames = data["frames"]
        self.notes = [(n["onset_s"], n["offset_s"], n["midi"] + n["cents"] / 100.0) for n in data["notes"]]
        self.dont_care = data.get("dont_care", [])
        self.wav = json_path[:-5] + ".wav"
        self.boundaries = sorted(b for on, off, _ in self.notes for b in (on, off))


def near_boundary(boundaries, t):
    i = bisect.bisect_left(boundaries, t)
    for j in (i - 1, i):
        if 0 <= j < len(boundaries) and abs(boundaries[j] - t) <= TRANSITION_S + 1e-9:
            return True
    return False


def lookup(times, f0, hop, t):
    """The tool's estimate at time t: its nearest frame if within half a hop, else none."""
    i = bisect.bisect_left(times, t)
    best = None
    for j in (i - 1, i):
        if 0 <= j < len(times) and (best is None or abs(times[j] - t) < abs(times[best] - t)):
            best = j
    if best is None or abs(times[best] - t) > hop / 2 + 1e-6:
        return 0.0
    return f0[best]


class FrameScore:
    def __init__(self):
        self.voiced = 0
        self.within50 = 0
        self.within10 = 0
        self.octave = 0
        self.heard = 0
        self.unvoiced = 0
        self.false_alarms = 0

    def add(self, other):
        for k in vars(self):
            setattr(self, k, getattr(self, k) + getattr(other, k))


def score_frames(take, times, f0):
    score = FrameScore()
    hop = statistics.median(b - a for a, b in zip(times, times[1:])) if len(times) > 1 else 0.01
    for t, truth in take.frames:
        if truth < 0 or near_boundary(take.boundaries, t):
            continue
        estimate = lookup(times, f0, hop, t)
        if truth > 0:
            score.voiced += 1
            if estimate > 0:
                score.heard += 1
                cents = 1200.0 * math.log2(estimate / truth)
                if abs(cents) <= 50:
                    score.within50 += 1
                if abs(cents) <= 10:
                    score.within10 += 1
                if any(abs(cents - 1200 * k) <= 50 for k in (-2, -1, 1, 2)):
                    score.octave += 1
        else:
            if any(a <= t <= b for a, b in take.dont_care):
                continue
            score.unvoiced += 1
            if estimate > 0:
                score.false_alarms += 1
    return score


def overlap(a, b):
    return max(0.0, min(a[1], b[1]) - max(a[0], b[0]))


def greedy_match(truth, estimated, with_offset):
    pairs = []
    for i, t in enumerate(truth):
        for j, e in enumerate(estimated):
            if abs(e[0] - t[0]) > ONSET_TOLERANCE_S or abs(e[2] - t[2]) > PITCH_TOLERANCE + 1e-9:
                continue
            if with_offset:
                tolerance = max(OFFSET_TOLERANCE_S, OFFSET_TOLERANCE_SHARE * (t[1] - t[0]))
                if abs(e[1] - t[1]) > tolerance:
                    continue
            pairs.append((abs(e[0] - t[0]), i, j))
    pairs.sort()
    used_t, used_e, matched = set(), set(), []
    for _, i, j in pairs:
        if i not in used_t and j not in used_e:
            used_t.add(i)
            used_e.add(j)
            matched.append((i, j))
    return matched


class NoteScore:
    def __init__(self):
        self.truth = 0
        self.estimated = 0
        self.onset_hits = 0
        self.onset_offset_hits = 0
        self.merged = 0
        self.split = 0
        self.missed = 0
        self.cents_errors = []

    def add(self, other):
        for k in vars(self):
            setattr(self, k, getattr(self, k) + getattr(other, k))


def score_notes(take, estimated):
    score = NoteScore()
    truth = take.notes
    score.truth = len(truth)
    score.estimated = len(estimated)
    onset_matches = greedy_match(truth, estimated, False)
    score.onset_hits = len(onset_matches)
    score.onset_offset_hits = len(greedy_match(truth, estimated, True))
    score.cents_errors = [100.0 * abs(estimated[j][2] - truth[i][2]) for i, j in onset_matches]
    merged = set()
    for e in estimated:
        covered = [i for i, t in enumerate(truth) if overlap(e, t) > 0.5 * (t[1] - t[0])]
        if len(covered) >= 2:
            merged.update(covered)
    score.merged = len(merged)
    for t in truth:
        same_pitch = [e for e in estimated if abs(e[2] - t[2]) <= PITCH_TOLERANCE + 1e-9]
        # A fragment of a split note lies mostly inside it.
        pieces = [e for e in same_pitch if e[1] > e[0] and overlap(e, t) >= 0.5 * (e[1] - e[0])]
        if len(pieces) >= 2:
            score.split += 1
        # Pieces of a split note together still cover it: only what no note of its pitch
        # covers for a fifth of its length is missed.
        if sum(overlap(e, t) for e in same_pitch) < MISSED_OVERLAP_SHARE * (t[1] - t[0]):
            score.missed += 1
    return score


# ---------------------------------------------------------------------------------------------
# Tables


def pct(n, d):
    return f"{100.0 * n / d:.1f} %" if d else "–"


def f_measure(hits, truth, estimated):
    if not truth or not estimated or not hits:
        return 0.0
    precision, recall = hits / estimated, hits / truth
    return 2 * precision * recall / (precision + recall)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("takes_dir")
    parser.add_argument("--corvane", action="append", default=[], metavar="PATH",
                        help="a corvane-analyze binary (repeat to compare builds)")
    parser.add_argument("--label", action="append", default=[], metavar="NAME",
                        help="the name of the matching --corvane build in the tables (default Corvane)")
    parser.add_argument("--tools", default="corvane,praat,aubio", help="which tools to run, comma separated")
    parser.add_argument("--only", help="score only takes whose name or category contains this text")
    parser.add_argument("--per-take", action="store_true", help="also print a table per take")
    parser.add_argument("--json", metavar="FILE", help="write every take's figures per tool to FILE")
    args = parser.parse_args()

    takes = [TakeTruth(p) for p in sorted(glob.glob(os.path.join(args.takes_dir, "*.json")))]
    if args.only:
        takes = [t for t in takes if args.only in t.name or args.only in t.category]
    if not takes:
        sys.exit(f"no takes (*.json beside *.wav) in {args.takes_dir}")
    wanted = set(args.tools.split(","))
    workdir = tempfile.mkdtemp(prefix="corvane-score-")
    notes_out = []

    tools = []
    if "corvane" in wanted:
        binaries = args.corvane or [os.path.join(REPO, "build", "corvane-analyze")]
        labels = args.label + [None] * (len(binaries) - len(args.label))
        for i, (path, label) in enumerate(zip(binaries, labels)):
            label = label or ("Corvane" if len(binaries) == 1 else f"Corvane {i + 1}")
            if not os.access(path, os.X_OK):
                notes_out.append(f"{label}: no binary at {path}, left out.")
                continue
            build = CorvaneBuild(path, label)
            if build.has_track:
                tools.append(CorvaneFrames(build, "track"))
            else:
                notes_out.append(f"{label} review: this build has no --track option yet, left out.")
            tools.append(CorvaneFrames(build, "raw"))
    if "praat" in wanted:
        tools.append(Praat(workdir))
    if "aubio" in wanted:
        tools.append(Aubio())

    audio_seconds = sum(t.duration for t in takes)
    frame_totals = {tool.name: FrameScore() for tool in tools}
    note_totals = {tool.name: NoteScore() for tool in tools}
    by_category = {tool.name: {} for tool in tools}
    per_take = []
    for take in takes:
        for tool in tools:
            # A run that failed counts as one that heard nothing (its error is listed).
            frames = tool.frames(take) or ([], [])
            fs = score_frames(take, *frames)
            frame_totals[tool.name].add(fs)
            by_category[tool.name].setdefault(take.category, FrameScore()).add(fs)
            ns = None
            if tool.has_notes:
                ns = score_notes(take, tool.notes(take) or [])
                note_totals[tool.name].add(ns)
            per_take.append({"take": take.name, "category": take.category, "tool": tool.name,
                             "frames": vars(fs), "notes": vars(ns) if ns else None})

    columns = ["tool", "frames within 50 c", "within 10 c", "octave errors", "voicing recall",
               "voicing false alarm", "onset F", "onset+offset F", "merged", "split", "missed",
               "note cents error mean", "worst", "CPU s / audio s (pitch / notes)"]
    total_truth_notes = sum(len(t.notes) for t in takes)
    print(f"Accuracy over {len(takes)} takes, {audio_seconds:.1f} s of audio, {total_truth_notes} notes\n")
    print("| " + " | ".join(columns) + " |")
    print("|" + "|".join(["---"] + ["---:"] * (len(columns) - 1)) + "|")
    for tool in tools:
        fs, ns = frame_totals[tool.name], note_totals[tool.name]
        cpu_notes = tool.cpu_notes_total if isinstance(tool, CorvaneFrames) else tool.cpu_notes
        cells = [tool.name, pct(fs.within50, fs.voiced), pct(fs.within10, fs.voiced), pct(fs.octave, fs.voiced),
                 pct(fs.heard, fs.voiced), pct(fs.false_alarms, fs.unvoiced)]
        if tool.has_notes and ns.truth:
            errors = ns.cents_errors
            cells += [f"{f_measure(ns.onset_hits, ns.truth, ns.estimated):.3f}",
                      f"{f_measure(ns.onset_offset_hits, ns.truth, ns.estimated):.3f}",
                      str(ns.merged), str(ns.split), str(ns.missed),
                      f"{statistics.mean(errors):.1f}" if errors else "–", f"{max(errors):.1f}" if errors else "–"]
            cpu = f"{tool.cpu_pitch / audio_seconds:.4f} / {cpu_notes / audio_seconds:.4f}"
        else:
            cells += ["–"] * 7
            cpu = f"{tool.cpu_pitch / audio_seconds:.4f} / –"
        cells.append(cpu)
        print("| " + " | ".join(cells) + " |")
    any_tool = tools[0].name if tools else None
    voiced = frame_totals[any_tool].voiced if any_tool else 0
    unvoiced = frame_totals[any_tool].unvoiced if any_tool else 0
    print()
    print(f"Frames: the truth every 5 ms, {voiced} voiced and {unvoiced} unvoiced frames scored; frames within "
          f"{TRANSITION_S * 1000:.0f} ms of a note's start or end are not scored (transitions), nor voicing in "
          "a reverb or release tail after a note's end. A tool's estimate at a frame is its nearest frame "
          "(by the centre of its analysis window) within half its hop, else no pitch; no pitch counts as "
          "wrong for the within-50/10-cents columns. Octave errors: within 50 cents of one or two octaves "
          "above or below the truth. Recall: voiced frames given any pitch; false alarm: unvoiced frames "
          "given a pitch.")
    print(f"Notes: {total_truth_notes} true notes. Onset F: onset within 50 ms and pitch within 50 cents, "
          "each true note matched to at most one found note (greedily, nearest onset first); onset+offset F "
          "also needs the end within 50 ms or 20 % of the note's length, whichever is larger. Merged: true "
          "notes of which one found note covers over half, where it also covers over half of another. "
          "Split: true notes in which two or more found notes within 50 cents lie (each mostly inside it). "
          "Missed: true notes that found notes within 50 cents overlap, together, for less than 20 % of "
          "their length. "
          "Cents error: |found - true| over onset-matched notes, in cents.")
    print("Corvane notes: --notes --scale chromatic, pitch = midi_note + median_cents/100 (the same "
          "rows for both of a build's lines). aubio notes: aubionotes' onsets and ends; it names whole "
          "semitones only, so a note's cents are the median of aubiopitch's frames inside it within 50 "
          "cents of that semitone. Praat: To Pitch (autocorrelation), 10 ms, floor 60 Hz, ceiling 1100 Hz "
          "(4400 Hz for takes that need --highest C8); no notes.")
    print("CPU: user+system seconds of the tool's processes (start-up included, one run per take) per "
          "second of audio.")
    for line in notes_out:
        print(line)
    for tool in tools:
        failures = tool.failures + (tool.build.failures if isinstance(tool, CorvaneFrames) else [])
        for failure in failures[:5]:
            print(f"{tool.name} failed on {failure}")

    categories = sorted({t.category for t in takes}, key=lambda c: [t.category for t in takes].index(c))
    print()
    print("Frames within 50 cents, per category of take\n")
    print("| tool | " + " | ".join(categories) + " |")
    print("|---|" + "|".join(["---:"] * len(categories)) + "|")
    for tool in tools:
        cells = []
        for c in categories:
            fs = by_category[tool.name].get(c)
            cells.append(pct(fs.within50, fs.voiced) if fs else "–")
        print(f"| {tool.name} | " + " | ".join(cells) + " |")
    counts = {c: sum(1 for t in takes if t.category == c) for c in categories}
    print()
    print("Takes per category: " + ", ".join(f"{c} {n}" for c, n in counts.items()) + ".")

    if args.per_take:
        print()
        print("| take | tool | within 50 c | within 10 c | octave | recall | false alarm | notes true/found/onset hits |")
        print("|---|---|---:|---:|---:|---:|---:|---:|")
        for row in per_take:
            fs, ns = row["frames"], row["notes"]
            f = [pct(fs["within50"], fs["voiced"]), pct(fs["within10"], fs["voiced"]), pct(fs["octave"], fs["voiced"]),
                 pct(fs["heard"], fs["voiced"]), pct(fs["false_alarms"], fs["unvoiced"])]
            n = f"{ns['truth']}/{ns['estimated']}/{ns['onset_hits']}" if ns else "–"
            print(f"| {row['take']} | {row['tool']} | " + " | ".join(f) + f" | {n} |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(per_take, f, indent=1)
    for name in os.listdir(workdir):
        os.remove(os.path.join(workdir, name))
    os.rmdir(workdir)


if __name__ == "__main__":
    main()
