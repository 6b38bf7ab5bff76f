#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane
{
/** How writing a PNG file went. */
enum class PngWriteOutcome
{
    written,
    cannotOpen,   // the file could not be opened for writing
    cannotEncode, // the image could not be encoded or the bytes not written
};

/** Writes a picture as a PNG file, replacing any file of that name. The folder must exist. */
PngWriteOutcome writePngFile (const juce::Image& picture, const juce::File& file);

/** The same, true when the file was written. */
inline bool writePng (const juce::Image& picture, const juce::File& file)
{
    return writePngFile (picture, file) == PngWriteOutcome::written;
}
} // namespace corvane
