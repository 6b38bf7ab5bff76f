#pragma once

#include "AnalyzeOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::analyze
{
/** Where each input's picture goes, settled before any audio is read, so that a run that would
    lose a file or a picture stops at once instead of after the analysis. */
struct PicturePlan
{
    std::vector<std::string> pictures; // per input, in the order given; empty: no picture
    std::vector<std::string> notes;    // a line for each picture renamed to keep it apart
    std::string error;                 // a usage error: nothing may run
};

/** The pictures the options ask for. A picture never replaces an input (by its path, a link or
    another name for the same file); --plot-dir gives inputs of the same name (a/take.wav,
    b/take.wav) distinct pictures, NAME-2.png, NAME-3.png..., and says so; the folder a picture
    goes to must exist, since creating one from a mistyped path would hide the mistake. Paths
    are relative to the working folder, as the user gave them. */
PicturePlan planPictures (const Options& options);
} // namespace corvane::analyze
