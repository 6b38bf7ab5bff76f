#include "plot/PngFile.h"

namespace corvane
{
bool writePng (const juce::Image& picture, const juce::File& file)
{
    // A FileOutputStream appends to an existing file; the old picture goes first, so that a
    // shorter new one leaves none of the old bytes behind.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, stream);
}
} // namespace corvane
