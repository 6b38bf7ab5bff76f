#!/usr/bin/env bash
# Checks the manual pages as a reader meets them: each renders without a word from groff (as
# lintian checks it), each option's entry holds the option and its argument alone, with the
# description below it rather than run into it, and each page says where a take's settings are
# kept (the .corvane file beside it, which the app and the tool both follow).
#   usage: check-manual-pages.sh PAGE...   (roff sources, as the build writes them)
set -euo pipefail
[ "$#" -gt 0 ] || { echo "usage: check-manual-pages.sh PAGE..." >&2; exit 2; }

failures=0
fail() {
    printf 'check-manual-pages: %s: %s\n' "$page" "$*" >&2
    failures=$((failures + 1))
}

for page in "$@"; do
    [ -f "$page" ] || { fail "no such page"; continue; }

    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null)" ||
        fail "man could not render it"
    [ -z "$warnings" ] || fail "groff says: $warnings"

    # The line after .TP is the entry's tag. Written out as help2man writes it (not a macro),
    # it is the option in bold, then at most one word: its argument.
    while IFS= read -r tag; do
        fail "an entry runs into its description: $tag"
    done < <(awk 'tagged && !/^\./ && !/^\\fB\\-[^ ]*\\fR( [^ ]+)?$/ { print } { tagged = /^\.TP/ }' "$page")

    text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | col -b)"
    grep -q '\.corvane' <<<"$text" || fail "says nothing of the settings kept beside a take (.corvane)"
done

[ "$failures" -eq 0 ] || exit 1
echo "check-manual-pages: $# pages render cleanly, each option stands alone above its description, and the take settings are described"
