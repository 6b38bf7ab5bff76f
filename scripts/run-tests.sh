#!/usr/bin/env bash
# Runs every test of a build tree. GUI and OpenGL tests need an X server with OpenGL, so this
# starts its own Xvfb (Mesa's llvmpipe renders in software) and stops it whatever happens.
set -euo pipefail
build_dir="${1:-build}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT

# Under make test-asan and make test-tsan: reports inside third-party code that are not ours
# to fix, each with its reason in the file.
export LSAN_OPTIONS="suppressions=$here/../tests/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export TSAN_OPTIONS="suppressions=$here/../tests/sanitizers/tsan.supp:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

# ThreadSanitizer cannot follow Mesa's software OpenGL driver (not built with it), so under
# make test-tsan the tests that render with OpenGL are left out (the labels "opengl" and
# "tsan_unsafe", see cmake/Tests.cmake), and so is its deadlock detector, whose fixed table
# overflows with many plug-in instances' locks.
selection=()
if grep -q '^CORVANE_SANITIZE:STRING=thread$' "$build_dir/CMakeCache.txt" 2>/dev/null; then
    selection=(-LE '^(opengl|tsan_unsafe)$')
    export TSAN_OPTIONS="detect_deadlocks=0:$TSAN_OPTIONS"
fi

ctest --test-dir "$build_dir" --output-on-failure --timeout 180 -j "$(nproc)" "${selection[@]}"
