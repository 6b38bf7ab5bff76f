#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::app
{
/** The review's picture for the documentation, asked for by a developer switch
    (DeveloperSwitches::reviewScreenshotOut): taken once, of the window's content, when the
    review of the file given on the command line is all shown. [message thread] */
class ReviewScreenshot final
{
public:
    /** Reads the switch: where the picture goes, if anywhere. */
    ReviewScreenshot();

    /** Whether a picture is still to be taken. */
    bool isAskedFor() const noexcept { return output != juce::File(); }

    /** Takes the picture of a component at its own size, writes it as a PNG file and says so on
        standard output (or why not, on standard error); once only, since a second settled
        review is not the one asked for. */
    void takeOf (juce::Component* shown);

private:
    juce::File output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReviewScreenshot)
};
} // namespace corvane::app
