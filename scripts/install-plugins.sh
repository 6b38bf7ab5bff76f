#!/usr/bin/env bash
# Copies the built VST3 and LV2 bundles to where Linux hosts look for them.
set -euo pipefail
artefacts="${1:?usage: install-plugins.sh ARTEFACT_DIR}"

install_bundle() {
    local bundle="$1" destination="$2"
    [ -d "$bundle" ] || { echo "missing $bundle: build first" >&2; exit 1; }
    mkdir -p "$destination"
    rm -rf "$destination/$(basename "$bundle")"
    cp -R "$bundle" "$destination/"
    echo "installed $destination/$(basename "$bundle")"
}

install_bundle "$artefacts/VST3/Corvane.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Corvane.lv2" "$HOME/.lv2"
