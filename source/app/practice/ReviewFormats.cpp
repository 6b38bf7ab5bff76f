#include "app/practice/ReviewFormats.h"

#include "theory/NoteNaming.h"

#include <algorithm>
#include <cmath>

namespace corvane::app
{
juce::String clockText (double seconds)
{
    const auto tenths = static_cast<long long> (std::floor (std::max (0.0, seconds) * 10.0 + 1e-6));
    return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "." +
           juce::String (tenths % 10);
}

juce::String lengthText (double seconds)
{
    const auto whole = static_cast<long long> (std::lround (std::max (0.0, seconds)));
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

juce::String percentText (double percent)
{
    return juce::String (juce::roundToInt (percent)) + "%";
}

juce::String noteNameText (int midiNote, int semitonesAboveRoot, const review::AnalysisSettings& settings)
{
    return juce::String::fromUTF8 (
        writtenNoteName (midiNote, settings.naming, midiNote - semitonesAboveRoot, settings.scale).c_str());
}
} // namespace corvane::app
