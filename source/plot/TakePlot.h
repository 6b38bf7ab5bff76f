#pragma once

#include "review/AnalysisSettings.h"
#include "review/FrameRow.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane::review
{
/** A picture of a whole take in the plug-in's look: the plot's background, the scale's lines
    with note names and degree labels (painted by the plug-in's own painter, root lines
    highlighted), a time axis in seconds, and the pitch as a line over time, in the in-tune
    colour where a frame lies within the in-tune window of its nearest note and in the history
    colour elsewhere, with gaps where there is no pitch. The time axis spans takeSeconds, the
    length of the audio. Drawn in software: no display needed. [any thread: pictures asked for
    at once are painted one after the other, since the framework's text layout is not safe on
    two threads] */
juce::Image drawTakePicture (const std::vector<FrameRow>& rows, double sampleRate, double takeSeconds,
                             const AnalysisSettings& settings);
} // namespace corvane::review
