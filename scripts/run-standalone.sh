#!/usr/bin/env bash
# Starts the standalone app on the current display. Without a display it runs the unattended
# demonstration instead (a private X server and a dummy JACK server) and says where the
# picture of the window is.
set -euo pipefail
artefacts="${1:?usage: run-standalone.sh ARTEFACT_DIR [SCREENSHOT_PNG]}"
screenshot="${2:-build/corvane-screenshot.png}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
app="$artefacts/Standalone/Corvane"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display here, so Corvane runs its demonstration off-screen and takes a picture of its window."
    if "$here/screenshot.sh" "$app" "$screenshot"; then
        echo "The picture is $(cd "$(dirname "$screenshot")" && pwd)/$(basename "$screenshot")."
        echo "The VST3 and LV2 plug-ins are installed; open them in your DAW, or run 'make run' from a desktop session."
        exit 0
    fi
    exit 1
fi
exec "$app"
