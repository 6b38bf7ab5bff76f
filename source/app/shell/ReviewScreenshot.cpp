#include "app/shell/ReviewScreenshot.h"

#include "devtools/DeveloperSwitches.h"
#include "plot/PngFile.h"

#include <cstdio>

namespace corvane::app
{
ReviewScreenshot::ReviewScreenshot()
    : output (DeveloperSwitches::fileAt (DeveloperSwitches::text (DeveloperSwitches::reviewScreenshotOut).trim()))
{
}

void ReviewScreenshot::takeOf (juce::Component* shown)
{
    const auto file = std::exchange (output, juce::File());
    if (shown == nullptr)
        return;
    const auto picture = shown->createComponentSnapshot (shown->getLocalBounds(), true, 1.0f);
    if (file.getParentDirectory().createDirectory() && writePng (picture, file))
        std::printf ("wrote %s (%dx%d)\n", file.getFullPathName().toRawUTF8(), picture.getWidth(), picture.getHeight());
    else
        std::fprintf (stderr, "screenshot run failed: could not write %s\n", file.getFullPathName().toRawUTF8());
    std::fflush (stdout);
    std::fflush (stderr);
}
} // namespace corvane::app
