#!/usr/bin/env bash
# Runs each fuzzer for a bounded time on its seeds (generated afresh) and the corpus it grew
# before, and reports executions and findings. A finding is saved under
# BUILD_DIR/fuzz-findings/NAME/ and makes the run fail.
#
#   run-fuzzers.sh BUILD_DIR [SECONDS_PER_FUZZER]
set -euo pipefail
build_dir="$1"
seconds="${2:-120}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT

seeds="$build_dir/fuzz-seeds"
rm -rf "$seeds"
python3 "$here/make-fuzz-seeds.py" "$seeds"

# ASan's leak check at exit would report the fuzzers' deliberately immortal instances.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

failed=0
for name in state analysis arguments; do
    corpus="$build_dir/fuzz-corpus/$name"
    findings="$build_dir/fuzz-findings/$name"
    mkdir -p "$corpus" "$findings"
    log="$build_dir/fuzz-$name.log"
    printf 'fuzz: %s for %s s\n' "$name" "$seconds"
    if "$build_dir/corvane_fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$seeds/$name" >"$log" 2>&1; then
        result=ok
    else
        result="FOUND A PROBLEM (see $log and $findings)"
        failed=1
    fi
    runs="$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{ print $2 }')"
    printf 'fuzz: %s: %s executions, corpus of %s inputs: %s\n' "$name" "${runs:-?}" \
        "$(find "$corpus" -type f | wc -l)" "$result"
done
exit "$failed"
