#!/usr/bin/env bash
# Runs after JUCE has written an LV2 bundle's metadata and takes out what Corvane has nothing
# for: the author's web page and e-mail address (JUCE writes empty links, which hosts resolve
# to the bundle's own dsp.ttl) and the presets of programs (Corvane has none to select; JUCE
# publishes its one placeholder program as an unnamed preset).
#   usage: tidy-lv2-bundle.sh BUNDLE_DIR
set -euo pipefail
bundle="${1:?usage: tidy-lv2-bundle.sh BUNDLE_DIR}"

sed -i -E '/^[[:space:]]*foaf:(homepage|mbox) <> ;$/d' "$bundle/dsp.ttl"
sed -i -E '/^<[^>]*:preset[0-9]+>$/,/^$/d' "$bundle/manifest.ttl"
