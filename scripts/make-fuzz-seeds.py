#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora: plausible inputs from which libFuzzer mutates.

    make-fuzz-seeds.py OUTPUT_DIR

creates OUTPUT_DIR/state, OUTPUT_DIR/analysis and OUTPUT_DIR/arguments. The seeds are made here
rather than kept as binary files in the repository."""
import math
import os
import random
import re
import struct
import sys

THEORY_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "source", "theory")
SCALE_SOURCES = [os.path.join(THEORY_DIR, name) for name in ("Scales.h", "Scales.cpp")]


def read_scale_names(paths=SCALE_SOURCES):
    """The scale names as the plug-in spells them, read from the code that defines them so that
    a scale added there gets its seeds here too."""
    text = ""
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text += f.read()
    where = " and ".join(paths)
    count = re.search(r"\bnumScales\s*=\s*(\d+)\s*;", text)
    names = re.search(r"\bscaleNames\s*=?\s*\{([^}]*)\}", text)
    if not count or not names:
        sys.exit("make-fuzz-seeds.py: cannot find numScales and scaleNames in %s" % where)
    found = re.findall(r'"((?:[^"\\]|\\.)*)"', names.group(1))
    if len(found) != int(count.group(1)):
        sys.exit("make-fuzz-seeds.py: %d scale names in %s, numScales says %s" % (len(found), where, count.group(1)))
    return found


SCALE_NAMES = read_scale_names()
STATE_MAGIC = 0x21324356
PARAMETERS = {"displayRange": 3, "noteSpelling": 2, "scale": len(SCALE_NAMES), "tuningSystem": 2}


def state_block(text, length=None, magic=STATE_MAGIC):
    """A saved state as hosts store it: magic, length field, UTF-8 XML text, closing zero."""
    body = text.encode("utf-8", "surrogateescape") if isinstance(text, str) else text
    field = len(body) if length is None else length
    return struct.pack("<II", magic & 0xFFFFFFFF, field & 0xFFFFFFFF) + body + b"\0"


def state_document(root="60", window="0", source="0", values=None, extra="", highest=None):
    values = values or {"displayRange": "0.0", "noteSpelling": "0.0", "scale": "1.0", "tuningSystem": "0.0"}
    params = "".join('<PARAM id="%s" value="%s"/>' % (name, values[name]) for name in sorted(values))
    # The highest note is saved only away from its default, after the other settings.
    if highest is not None:
        extra = ' highestNote="%s"%s' % (highest, extra)
    return ('<?xml version="1.0" encoding="UTF-8"?> <CorvaneState latchedRootNote="%s" windowSize="%s" '
            'audioInputSource="%s"%s>%s</CorvaneState>' % (root, window, source, extra, params))


def state_seeds():
    seeds = {"default": state_block(state_document())}
    for name, count in PARAMETERS.items():
        for index in range(count):
            values = {n: "0.0" for n in PARAMETERS}
            values[name] = "%d.0" % index
            seeds["%s-%d" % (name, index)] = state_block(state_document(values=values))
    seeds["big-window-sidechain"] = state_block(state_document(window="1", source="1"))
    # The yardstick's attributes, written only when set: each one alone, all together, a Scala
    # file's text, and values at and beyond their ranges.
    yardstick = {"referencePitch": "442.0", "temperament": "Werckmeister III", "tuningAnchor": "C",
                 "transposition": "2", "spellForKey": "1"}
    for key, value in yardstick.items():
        seeds["yardstick-%s" % key] = state_block(state_document(extra=' %s="%s"' % (key, value)))
    seeds["yardstick-all"] = state_block(state_document(extra="".join(' %s="%s"' % kv for kv in yardstick.items())))
    scala = "&#10;".join(["! mine.scl", "Mine", "12"] + ["%d.0" % (100 * i) for i in range(1, 12)] + ["2/1", ""])
    seeds["yardstick-scala"] = state_block(state_document(
        extra=' scalaFile="%s" scalaFileName="mine.scl" tuningAnchor="root"' % scala))
    for key, value in (("referencePitch", "379.9"), ("referencePitch", "480.0"), ("transposition", "-24"),
                       ("transposition", "25"), ("tuningAnchor", "H")):
        seeds["yardstick-%s-%s" % (key, value)] = state_block(state_document(extra=' %s="%s"' % (key, value)))
    for root in ["36", "78", "-5", "200", "99999999999999999999", "C4", "", " 61", "6.5e1"]:
        seeds["root-%r" % root] = state_block(state_document(root=root))
    for highest in ["85", "96", "108", "83", "109", "C7", "", "2093", " 100.5"]:
        seeds["highest-%r" % highest] = state_block(state_document(highest=highest))
    seeds["huge-length"] = state_block(state_document(), length=0x7FFFFFFF)
    seeds["all-ones-length"] = state_block(state_document(), length=0xFFFFFFFF)
    seeds["zero-length"] = state_block(state_document(), length=0)
    seeds["short-length"] = state_block(state_document(), length=20)
    seeds["wrong-magic"] = state_block(state_document(), magic=0x12345678)
    seeds["bare-xml"] = state_document().encode()
    seeds["invalid-utf8"] = state_block(state_document().encode().replace(b"CorvaneState latched",
                                                                           b"CorvaneState \xff\xfe\xc3( latched"))
    seeds["truncated-utf8"] = state_block(state_document().encode()[:-3] + b"\xe2\x82")
    seeds["wrong-tag"] = state_block(state_document().replace("CorvaneState", "OtherPlugin"))
    # The large seeds stay within the state fuzzer's input limit (run-fuzzers.sh), which would
    # cut them short into blocks that no longer parse; the many children stay within the number
    # of elements a restore takes, the deep nesting goes far past it.
    seeds["deep-nesting"] = state_block("<CorvaneState>" + "<a>" * 500 + "</a>" * 500 + "</CorvaneState>")
    seeds["many-attributes"] = state_block(
        state_document(extra="".join(' x%d="%d"' % (i, i) for i in range(250))))
    seeds["many-children"] = state_block(
        state_document().replace("</CorvaneState>", '<PARAM id="scale" value="2"/>' * 50 + "</CorvaneState>"))
    seeds["empty"] = b""
    return seeds


def analysis_input(rate, samples, root=60, tuning=0.0, scale=1.0, highest=84):
    header = struct.pack("<dbffB", rate, root - 128 if root > 127 else root, tuning, scale, highest)
    return header + struct.pack("<%df" % len(samples), *samples)


def analysis_seeds():
    seeds = {}
    for rate in [8000.0, 44100.0, 48000.0, 96000.0, 192000.0]:
        for hz in [65.0, 220.0, 440.0, 1000.0]:
            wave = [0.5 * math.sin(2 * math.pi * hz * i / rate) for i in range(2048)]
            seeds["sine-%d-%d" % (rate, hz)] = analysis_input(rate, wave)
    for rate in [8000.0, 10400.0, 44100.0, 48000.0, 96000.0]:
        for hz in [1500.0, 2093.0, 3000.0, 4186.0, 5000.0]:
            wave = [0.5 * math.sin(2 * math.pi * hz * i / rate) for i in range(2048)]
            for highest in [96, 108]:
                seeds["high-%d-%d-%d" % (rate, hz, highest)] = analysis_input(rate, wave, highest=highest)
    random.seed(7)
    seeds["noise"] = analysis_input(48000.0, [random.uniform(-1, 1) for _ in range(2048)])
    seeds["silence"] = analysis_input(48000.0, [0.0] * 2048)
    seeds["nan-rate"] = analysis_input(float("nan"), [0.5] * 64)
    seeds["negative-rate"] = analysis_input(-48000.0, [0.5, -0.5] * 32)
    seeds["infinite-sample"] = analysis_input(48000.0, [float("inf")] + [0.1] * 63, scale=float("nan"))
    seeds["just-chromatic"] = analysis_input(44100.0, [0.8 * math.sin(0.05 * i) for i in range(2048)],
                                             root=78, tuning=1.0, scale=0.0)
    wave = [0.5 * math.sin(2 * math.pi * 220.0 * i / 48000.0) for i in range(2048)]
    for index in range(len(SCALE_NAMES)):
        seeds["scale-%d" % index] = analysis_input(48000.0, wave, scale=float(index))
    return seeds


def argument_seeds():
    lines = [
        ["take.wav"],
        ["--root", "C4", "--scale", "Minor", "--tuning", "just", "--spelling", "sharps", "take.flac"],
        ["--raw", "--root", "60", "take.aiff"],
        ["--help"],
        ["--root", "F#3", "x.ogg"],
        ["--root", "Bb-1", "--scale", "Harmonic Minor", "y.wav"],
        ["--loud", "a.wav"],
        ["a.wav", "b.wav"],
        ["--a4", "442", "--tuning", "Vallotti", "--tuning-from", "D", "--transpose", "+2", "--key-spelling", "a.wav"],
        ["--tuning-from=root", "--tuning", "mine.scl", "--a4=415.3", "--transpose=-24", "a.wav"],
        ["--highest", "C7", "take.wav"],
        ["--highest=4186", "--notes", "flute.wav"],
        ["--highest", "2093 Hz", "--root", "G4", "--a4", "442", "violin.flac"],
        ["--highest", "C9", "x.wav"],
    ]
    seeds = {"line-%d" % i: "\0".join(args).encode() for i, args in enumerate(lines)}
    for index, name in enumerate(SCALE_NAMES):
        seeds["scale-%d" % index] = "\0".join(["--scale", name, "take.wav"]).encode()
    return seeds


def scala_seeds():
    cents = "\n".join("%d.0" % (k * 100) for k in range(1, 12))
    return {
        "equal": ("! equal.scl\n!\n12-tone equal temperament\n 12\n!\n" + cents + "\n 2/1\n").encode(),
        "ratios": b"Just\n12\n16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n3/2\n8/5\n5/3\n9/5\n15/8\n2\n",
        "comments": b"! c\n\n 12 notes\n 90.225 limma\n 192.18\n 32/27\n 390.225\n 4/3\n 588.27\n"
        b" 696.09\n 128/81\n 888.27\n 16/9\n 1092.18\n 1200.0\n",
        "seven": b"Seven\n7\n200.0\n400.0\n500.0\n700.0\n900.0\n1100.0\n2/1\n",
    }


def write(directory, seeds):
    os.makedirs(directory, exist_ok=True)
    for name, data in seeds.items():
        safe = "".join(c if c.isalnum() or c in "-_." else "_" for c in name)
        with open(os.path.join(directory, safe), "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    write(os.path.join(out, "state"), state_seeds())
    write(os.path.join(out, "analysis"), analysis_seeds())
    write(os.path.join(out, "arguments"), argument_seeds())
    write(os.path.join(out, "scala"), scala_seeds())


if __name__ == "__main__":
    main()
