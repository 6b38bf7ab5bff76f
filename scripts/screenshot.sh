#!/usr/bin/env bash
# Takes Corvane's demonstration screenshot without a display or sound hardware: starts a
# private Xvfb server and a JACK server on its dummy backend at 48 kHz, runs the standalone app
# with CORVANE_SCREENSHOT_OUT set, waits for its one line of output, and stops everything it
# started, whatever happens.
#   usage: screenshot.sh STANDALONE_APP OUTPUT_PNG
set -uo pipefail
app="${1:?usage: screenshot.sh STANDALONE_APP OUTPUT_PNG}"
output="${2:?usage: screenshot.sh STANDALONE_APP OUTPUT_PNG}"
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
start_xvfb || exit 1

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

# A fresh home keeps the app's saved device settings out of the picture.
HOME="$work" CORVANE_SCREENSHOT_OUT="$output" "$app" >"$work/out.log" 2>"$work/err.log" &
app_pid=$!

for _ in $(seq 1 400); do
    if grep -q "^wrote " "$work/out.log" || grep -q "^screenshot run failed" "$work/err.log"; then
        break
    fi
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done

if grep -q "^wrote " "$work/out.log"; then
    cat "$work/out.log"
    exit 0
fi
grep "^screenshot run failed" "$work/err.log" >&2 || echo "the app ended or hung without writing a screenshot" >&2
exit 1
