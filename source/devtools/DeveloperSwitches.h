#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The developer switches: environment variables, all named here, that profile the plot,
    force a window size or take pictures without anyone at the controls. Each kind of value has
    one reading rule below; the object that uses a switch reads it once, when it is created.
    A value that cannot be read counts as unset, and nothing is ever reported. [any thread] */
struct DeveloperSwitches final
{
    static constexpr auto profileSpinMs = "CORVANE_PROFILE_SPIN_MS";
    static constexpr auto windowSize = "CORVANE_WINDOW_SIZE";
    static constexpr auto multisampling = "CORVANE_MULTISAMPLING";
    static constexpr auto profileDrawNothing = "CORVANE_PROFILE_DRAW_NOTHING";
    static constexpr auto captureOut = "CORVANE_CAPTURE_OUT";
    static constexpr auto screenshotOut = "CORVANE_SCREENSHOT_OUT";
    // The yardstick the screenshot shows, as the state's attributes: "referencePitch=442.0;...".
    static constexpr auto screenshotYardstick = "CORVANE_SCREENSHOT_YARDSTICK";
    /** The standalone app's picture of the review of the file given on its command line. */
    static constexpr auto reviewScreenshotOut = "CORVANE_REVIEW_SCREENSHOT_OUT";

    /** The variable's text exactly as given; empty when unset. */
    static juce::String text (const char* name);

    /** A whole number read the way atoi reads one (leading white space, an optional sign,
        decimal digits, anything after them ignored; 0 without digits), saturating at the ends
        of int instead of overflowing. */
    static int integer (const char* name);

    /** On when the variable reads as a whole number above 0. */
    static bool flag (const char* name);

    /** A decimal number read the way the framework reads a double (fraction and exponent
        allowed); nothing unless it is a finite number above 0. */
    static std::optional<double> positiveNumber (const char* name);

    /** What choice() gives for text that matches none of the names. */
    static constexpr int unrecognisedChoice = -1;

    /** The position in names of the variable's text, white space trimmed at both ends and
        compared ignoring case; unrecognisedChoice for any other text, and nothing when the
        trimmed text is empty (or the variable unset). */
    static std::optional<int> choice (const char* name, std::initializer_list<const char*> names);

    /** The file a path names: a relative path is taken from the working directory and a
        leading "~" means the home directory; the default file for an empty path. */
    static juce::File fileAt (const juce::String& path);
};
