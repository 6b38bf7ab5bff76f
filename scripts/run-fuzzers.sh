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

# The largest input each fuzzer makes. A saved state is some 280 bytes, and every limit and
# refusal of its reader shows within 4 KB (65 levels of nesting take 200 bytes); larger blocks
# only repeat what smaller ones hold, and each costs time in proportion to its size. The analysis
# fuzzer's frames run to 16384 samples.
# A Scala file is refused above 64 KB, so a little more than that reaches the refusal.
declare -A max_len=([state]=4096 [analysis]=65536 [arguments]=65536 [scala]=70000)

failed=0
for name in state analysis arguments scala; do
    corpus="$build_dir/fuzz-corpus/$name"
    findings="$build_dir/fuzz-findings/$name"
    mkdir -p "$corpus" "$findings"
    log="$build_dir/fuzz-$name.log"
    printf 'fuzz: %s for %s s\n' "$name" "$seconds"
    # -detect_leaks=0: ASan's leak check is off (above), but libFuzzer would still run every
    # input that allocates more than it frees a second time, to look for a leak it cannot report.
    if "$build_dir/corvane_fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len="${max_len[$name]}" -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$findings/" \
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
