#!/usr/bin/env bash
# Runs every benchmark in one process, under a private Xvfb for the renderer's.
set -euo pipefail
build_dir="${1:-build}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT
"$build_dir/corvane_benchmarks" --benchmark_counters_tabular=true "${@:2}"
