#include "plot/PngFile.h"

namespace corvane
{
PngWriteOutcome writePngFile (const juce::Image& picture, const juce::File& file)
{
    // A FileOutputStream appends to an existing file; the old picture goes first, so that a
    // shorter new one leaves none of the old bytes behind.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return PngWriteOutcome::cannotOpen;
    return juce::PNGImageFormat().writeImageToStream (picture, stream) ? PngWriteOutcome::written
                                                                       : PngWriteOutcome::cannotEncode;
}
} // namespace corvane
