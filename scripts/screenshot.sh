#!/usr/bin/env bash
# Takes Corvane's demonstration screenshot without a display or sound hardware: starts a
# private Xvfb server and a JACK server on its dummy backend at 48 kHz, runs the standalone app
# with CORVANE_SCREENSHOT_OUT set, waits for its one line of output, and stops everything it
# started, whatever happens. Given a second picture, it then stages a few takes made by sox's
# synthesiser in a takes folder of a fresh home and runs the app again on the newest, with
# CORVANE_REVIEW_SCREENSHOT_OUT set, for a picture of the take's review. Given a third, it
# writes the melody that take was sung from as a Standard MIDI File beside it, keeps it in the
# take's settings file, and takes the review again: the take judged against the melody.
# CORVANE_SCREENSHOT_SCREEN (WIDTHxHEIGHT, 1920x1200 by default) sets the private screen's
# size; the app's own switches, CORVANE_WINDOW_SIZE among them, pass through to it.
#   usage: screenshot.sh STANDALONE_APP OUTPUT_PNG [REVIEW_PNG [MELODY_REVIEW_PNG]]
set -uo pipefail
usage="usage: screenshot.sh STANDALONE_APP OUTPUT_PNG [REVIEW_PNG [MELODY_REVIEW_PNG]]"
app="${1:?$usage}"
output="${2:?$usage}"
review_output="${3:-}"
melody_output="${4:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

work="$(mktemp -d)"
jack_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

source "$here/xvfb.sh"
start_xvfb "${CORVANE_SCREENSHOT_SCREEN:-1920x1200}" || exit 1

# A server of our own name, so that nothing else on the machine is disturbed. The name is
# fixed: JACK keeps only a few servers in its registry and gives a dead server's slot back only
# to a server of the same name.
export JACK_DEFAULT_SERVER="corvane-screenshot"
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 1 100); do
    jack_lsp >/dev/null 2>&1 && break
    kill -0 "$jack_pid" 2>/dev/null || { cat "$work/jackd.log" >&2; exit 1; }
    sleep 0.1
done

# Runs the app with a fresh home (which keeps its saved device settings out of the picture) and
# the environment given, until it says it wrote a picture or failed; reports which.
#   run_app HOME VARIABLE=VALUE... -- ARGUMENTS...
run_app() {
    local app_home="$1"
    shift
    local settings=()
    while [ "$1" != "--" ]; do
        settings+=("$1")
        shift
    done
    shift
    rm -f "$work/out.log" "$work/err.log"
    env HOME="$app_home" XDG_CONFIG_HOME="$app_home/.config" XDG_CACHE_HOME="$app_home/.cache" XDG_MUSIC_DIR= \
        "${settings[@]}" "$app" "$@" >"$work/out.log" 2>"$work/err.log" &
    app_pid=$!

    for _ in $(seq 1 400); do
        if grep -q "^wrote " "$work/out.log" || grep -q "^screenshot run failed" "$work/err.log"; then
            break
        fi
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=""

    if grep -q "^wrote " "$work/out.log"; then
        cat "$work/out.log"
        return 0
    fi
    grep "^screenshot run failed" "$work/err.log" >&2 || echo "the app ended or hung without writing a screenshot" >&2
    return 1
}

mkdir -p "$work/home"
run_app "$work/home" CORVANE_SCREENSHOT_OUT="$output" -- || exit 1
[ -n "$review_output" ] || exit 0

# Takes as a singer leaves them in the app's takes folder: phrases in C major (the app's
# settings at their defaults), played by sox's synthesiser (a triangle wave, some notes off
# pitch on purpose, a few sliding in), each written at its own time.
takes="$work/review-home/Music/Corvane"
mkdir -p "$takes"
# write_take FILE TIME "MIDI CENTS SECONDS SLIDE"... (MIDI 0: a rest)
write_take() {
    local file="$1" time="$2"
    shift 2
    local parts=() i=0
    for note in "$@"; do
        read -r midi cents seconds slide <<<"$note"
        local part="$work/part-$i.wav"
        if [ "$midi" -eq 0 ]; then
            sox -q -n -r 48000 -c 1 -b 16 "$part" trim 0 "$seconds"
        else
            local hz effects
            hz="$(awk -v m="$midi" -v c="$cents" -v s="$slide" 'BEGIN { printf "%.4f", 440 * 2 ^ ((m - 69 + (c + s) / 100) / 12) }')"
            effects=(fade q 0.04 "$seconds" 0.12)
            [ "$slide" -ne 0 ] && effects+=(bend 0,"$((-slide))",0.12)
            sox -q -n -r 48000 -c 1 -b 16 "$part" synth "$seconds" triangle "$hz" vol 0.5 "${effects[@]}"
        fi
        parts+=("$part")
        i=$((i + 1))
    done
    sox -q "${parts[@]}" "$file"
    touch -d "$time" "$file"
}
write_take "$takes/Take 2026-03-09 18-40-12.wav" "2026-03-09 18:40:30" \
    "60 -25 1.0 0" "62 -30 0.8 0" "64 +28 1.0 0" "65 -20 0.8 0" "67 +12 1.4 0"
write_take "$takes/Take 2026-03-12 19-05-44.wav" "2026-03-12 19:06:02" \
    "60 -8 1.0 0" "62 +14 0.8 0" "64 +22 1.0 -60" "65 -6 0.8 0" "67 +4 1.4 0"
newest="$takes/Take 2026-03-14 09-26-53.wav"
write_take "$newest" "2026-03-14 09:27:20" \
    "60 +3 1.0 -60" "62 -4 0.7 0" "64 +26 0.9 0" "65 -3 0.6 0" "67 +2 1.2 -80" "0 0 0.4 0" \
    "69 -5 0.7 0" "71 -31 0.8 0" "72 +4 1.4 -50" "0 0 0.3 0" "67 +1 0.6 0" "64 +5 0.9 0" "60 +2 1.6 -40"
run_app "$work/review-home" CORVANE_REVIEW_SCREENSHOT_OUT="$review_output" -- "$newest" || exit 1
[ -n "$melody_output" ] || exit 0

# The melody the newest take was sung from, at 60 beats a minute (a beat a second): the notes
# as sung, but for the eighth, written a D5 where a C5 was sung, and a last C4 not sung.
cp -a "$work/review-home" "$work/melody-home"
melody_takes="$work/melody-home/Music/Corvane"
melody_take="$melody_takes/$(basename "$newest")"
/usr/bin/env python3 - "$melody_takes/Phrase in C.mid" <<'PYTHON'
import struct, sys
# (MIDI note, beats); 0 is a rest.
notes = [(60, 1.0), (62, 0.7), (64, 0.9), (65, 0.6), (67, 1.2), (0, 0.4), (69, 0.7), (71, 0.8),
         (74, 1.4), (0, 0.3), (67, 0.6), (64, 0.9), (60, 1.6), (60, 1.0)]
ticks = 480
def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))
track, at, last = bytearray(), 0, 0
track += vlq(0) + bytes([0xFF, 0x51, 3]) + (1000000).to_bytes(3, "big")
for note, beats in notes:
    length = round(beats * ticks)
    if note:
        track += vlq(at - last) + bytes([0x90, note, 96])
        track += vlq(round(length * 0.95)) + bytes([0x80, note, 0])
        last = at + round(length * 0.95)
    at += length
track += vlq(0) + bytes([0xFF, 0x2F, 0])
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks) + b"MTrk" + struct.pack(">I", len(track)) + track)
PYTHON
printf 'melody=Phrase in C.mid\n' >"${melody_take%.wav}.corvane"
touch -d "2026-03-14 09:27:20" "$melody_take"
run_app "$work/melody-home" CORVANE_REVIEW_SCREENSHOT_OUT="$melody_output" -- "$melody_take"
