#!/usr/bin/env bash
# Starts the standalone app on the current display.
set -euo pipefail
artefacts="${1:?usage: run-standalone.sh ARTEFACT_DIR}"
app="$artefacts/Standalone/Corvane"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Corvane needs a display to show its window, and this session has none (DISPLAY is unset)." >&2
    echo "The plug-ins are installed; open them in your DAW, or run 'make run' from a desktop session." >&2
    exit 1
fi
exec "$app"
