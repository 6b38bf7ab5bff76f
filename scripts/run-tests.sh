#!/usr/bin/env bash
# Runs every test of a build tree. GUI and OpenGL tests need an X server with OpenGL, so this
# starts its own Xvfb (Mesa's llvmpipe renders in software) and stops it whatever happens.
set -euo pipefail
build_dir="${1:-build}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT

# Under make test-asan: leaks inside third-party code that are not ours to fix.
export LSAN_OPTIONS="suppressions=$here/../tests/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

ctest --test-dir "$build_dir" --output-on-failure --timeout 180 -j "$(nproc)"
