#!/usr/bin/env bash
# Runs every test of a build tree. GUI and OpenGL tests need an X server with OpenGL, so this
# starts its own Xvfb (Mesa's llvmpipe renders in software) and stops it whatever happens.
set -euo pipefail
build_dir="${1:-build}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT

ctest --test-dir "$build_dir" --output-on-failure --timeout 180 -j "$(nproc)"
