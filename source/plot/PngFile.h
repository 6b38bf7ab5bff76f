#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
/** Writes a picture as a PNG file, replacing any file of that name; false when the file cannot
    be opened for writing or the image cannot be encoded. The folder must exist. */
bool writePng (const juce::Image& picture, const juce::File& file);
} // namespace corvane
