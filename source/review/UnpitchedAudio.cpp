#include "review/UnpitchedAudio.h"

#include "analysis/FrameMeasurements.h"

namespace corvane::review
{
double loudWithoutPitchSeconds (const std::vector<FrameRow>& rows, double sampleRate)
{
    if (! (sampleRate > 0.0))
        return 0.0;

    const auto secondsPerFrame = frameLength / sampleRate;
    double seconds = 0.0;
    for (std::size_t i = 0; i < rows.size();)
    {
        auto end = i;
        while (end < rows.size() && isLoudWithoutPitch (rows[end]))
            ++end;
        const auto stretch = static_cast<double> (end - i) * secondsPerFrame;
        if (stretch >= shortestUnpitchedStretch)
            seconds += stretch;
        i = end > i ? end : i + 1;
    }
    return seconds;
}
} // namespace corvane::review
