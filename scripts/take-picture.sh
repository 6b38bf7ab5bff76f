#!/usr/bin/env bash
# Makes the README's example of reviewing a take from a reproducible input: a short phrase
# played by sox's synthesiser (a triangle wave, a singer's slide into some notes, a few notes
# off pitch on purpose), then corvane-analyze's summary, notes and picture of it.
#   usage: take-picture.sh CORVANE_ANALYZE OUTPUT_PNG OUTPUT_SUMMARY_CSV OUTPUT_NOTES_CSV
set -euo pipefail
usage="usage: take-picture.sh CORVANE_ANALYZE OUTPUT_PNG OUTPUT_SUMMARY_CSV OUTPUT_NOTES_CSV"
tool="${1:?$usage}"
picture="${2:?$usage}"
summary="${3:?$usage}"
notes_csv="${4:?$usage}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Notes of A minor as (MIDI note, cents off, seconds, slide in cents); 0 is a rest.
notes=(
    "57 +4 1.0 -60" "59 -6 0.6 0" "60 +18 0.8 -40" "62 -3 0.6 0" "64 +2 1.2 -80"
    "0 0 0.4 0" "64 -22 0.6 0" "62 +6 0.6 0" "60 -4 0.8 -30" "59 +28 0.6 0" "57 +1 1.4 -50"
)
parts=()
for i in "${!notes[@]}"; do
    read -r midi cents seconds slide <<<"${notes[$i]}"
    part="$work/$(printf '%02d' "$i").wav"
    if [ "$midi" -eq 0 ]; then
        sox -q -n -r 48000 -c 1 -b 16 "$part" trim 0 "$seconds"
    else
        # A slide starts that many cents away and bends onto the note in 0.12 s.
        hz="$(awk -v m="$midi" -v c="$cents" -v s="$slide" 'BEGIN { printf "%.4f", 440 * 2 ^ ((m - 69 + (c + s) / 100) / 12) }')"
        effects=(fade q 0.04 "$seconds" 0.12)
        [ "$slide" -ne 0 ] && effects+=(bend 0,"$((-slide))",0.12)
        sox -q -n -r 48000 -c 1 -b 16 "$part" synth "$seconds" triangle "$hz" vol 0.5 "${effects[@]}"
    fi
    parts+=("$part")
done
sox -q "${parts[@]}" "$work/take.wav"

cp "$work/take.wav" "$work/phrase.wav"
(cd "$work" && "$tool" --root A3 --scale minor --summary --quiet phrase.wav) >"$summary"
(cd "$work" && "$tool" --root A3 --scale minor --notes --quiet --plot "$picture" phrase.wav) >"$notes_csv"
echo "wrote $picture, $summary and $notes_csv"
