#!/usr/bin/env bash
# Checks the app's desktop entry as desktop environments read it: the validator says nothing
# about it (its exit status misses some of its own errors, so any output fails), it passes the
# file it opens to corvane, and it offers itself for each kind of audio file the app reviews.
#   usage: check-desktop-entry.sh DESKTOP_FILE
set -euo pipefail
entry="${1:?usage: check-desktop-entry.sh DESKTOP_FILE}"
fail() {
    printf 'check-desktop-entry: %s: %s\n' "$entry" "$*" >&2
    exit 1
}

problems="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate failed: $problems"
[ -z "$problems" ] || fail "$problems"

grep -qx 'Exec=corvane %f' "$entry" || fail "Exec does not pass the file to corvane"

# WAV, AIFF, FLAC, Ogg Vorbis and MP3 under the names shared-mime-info gives them.
mime_types="$(sed -n 's/^MimeType=//p' "$entry")"
for type in audio/x-wav audio/x-aiff audio/flac audio/ogg audio/x-vorbis+ogg audio/mpeg; do
    [[ ";$mime_types" == *";$type;"* ]] || fail "MimeType lacks $type"
done
