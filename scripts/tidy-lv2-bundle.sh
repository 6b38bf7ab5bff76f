#!/usr/bin/env bash
# Runs after JUCE has written an LV2 bundle's metadata and corrects what hosts list wrongly:
# - the author's web page and e-mail address go: Corvane publishes none, and JUCE writes empty
#   links, which hosts resolve to the bundle's own dsp.ttl;
# - the presets of programs go: Corvane has none to select, and JUCE publishes its one
#   placeholder program as an unnamed preset;
# - the plug-in is an analyser, not just a plug-in: it passes audio through and shows its pitch;
# - the second input pair is the side-chain, named so and marked as one;
# - the latency port stops claiming to report latency: Corvane's is always 0, and hosts that see
#   the designation show "has latency" and may compensate for it. The port itself stays, at
#   its index, since the plug-in's binary connects ports by index.
#   usage: tidy-lv2-bundle.sh BUNDLE_DIR
set -euo pipefail
bundle="${1:?usage: tidy-lv2-bundle.sh BUNDLE_DIR}"

sed -i -E '/^[[:space:]]*foaf:(homepage|mbox) <> ;$/d' "$bundle/dsp.ttl"
sed -i -E '/^<[^>]*:preset[0-9]+>$/,/^$/d' "$bundle/manifest.ttl"

for file in "$bundle/dsp.ttl" "$bundle/manifest.ttl"; do
    sed -i -E 's/^([[:space:]]+)a lv2:Plugin ;$/\1a lv2:Plugin , lv2:AnalyserPlugin ;/' "$file"
done

# Each port is one bracketed block; the side-chain's are the inputs JUCE numbers 3 and 4.
perl -0pi -e '
    for my $side (["3", "Left"], ["4", "Right"]) {
        my ($number, $name) = @$side;
        s{(lv2:symbol "audio_in_$number" ;\s*)lv2:name "Audio In $number" ;(.*?)lv2:portProperty lv2:connectionOptional ;}
         {${1}lv2:name "Sidechain $name" ;${2}lv2:portProperty lv2:connectionOptional , lv2:isSideChain ;}s
            or die "no side-chain input $number in dsp.ttl\n";
    }
    s{\n\s*lv2:designation lv2:latency ;(\s*lv2:symbol "latency" ;)}{$1}
        or die "no latency port in dsp.ttl\n";
    s{lv2:portProperty lv2:reportsLatency , }{lv2:portProperty }
        or die "no latency report in dsp.ttl\n";
' "$bundle/dsp.ttl"
