#!/usr/bin/env bash
# Pitch accuracy of corvane-analyze beside Praat and aubio, on takes with a known truth.
#
#   scripts/run-accuracy-benchmark.sh [BUILD_DIR] [score.py options...]
#
# BUILD_DIR (default build) must already hold corvane-analyze: this script does not build.
# The takes are made afresh in a temporary folder (the same on every run: fixed seeds) and
# removed at the end; the Markdown tables go to standard output. Options after BUILD_DIR go to
# benchmarks/accuracy/score.py, e.g. --per-take, --only voice, or a second build to compare:
#   scripts/run-accuracy-benchmark.sh build --corvane build/corvane-analyze --label new \
#       --corvane /tmp/old/corvane-analyze --label old
# Takes about a minute on two cores.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
# The build folder may be left out when only score.py's options follow.
build_dir=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build_dir="$1"
    shift
fi
python=/usr/bin/python3

packages=(praat aubio-tools fluidsynth fluid-soundfont-gm sox python3 python3-numpy)

say() { printf 'accuracy: %s\n' "$*" >&2; }

"$here/setup.sh" "${packages[@]}"

case "$build_dir" in
    /*) ;;
    *) build_dir="$repo/$build_dir" ;;
esac
analyze="$build_dir/corvane-analyze"
if [ ! -x "$analyze" ]; then
    say "no $analyze: build it first (make build)"
    exit 1
fi

takes="$(mktemp -d "${TMPDIR:-/tmp}/corvane-accuracy.XXXXXX")"
trap 'rm -rf "$takes"' EXIT

say "making the takes"
"$python" "$repo/benchmarks/accuracy/make_takes.py" "$takes"

# Without a --corvane of its own the run scores the build given.
extra=("$@")
given_corvane=0
for arg in "${extra[@]}"; do
    case "$arg" in --corvane|--corvane=*) given_corvane=1 ;; esac
done
if [ "$given_corvane" -eq 0 ]; then
    extra=(--corvane "$analyze" "${extra[@]}")
fi

say "scoring"
"$python" "$repo/benchmarks/accuracy/score.py" "$takes" "${extra[@]}"
