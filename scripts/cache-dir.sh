#!/usr/bin/env bash
# Prints the machine-wide cache directory that holds third-party source trees (JUCE)
# outside the repository, so every clone and every CI run on this machine shares them.
# CORVANE_CACHE_DIR overrides it.
set -eu
if [ -n "${CORVANE_CACHE_DIR:-}" ]; then
    echo "$CORVANE_CACHE_DIR"
elif [ "$(id -u)" -eq 0 ]; then
    echo /var/cache/corvane
else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/corvane"
fi
