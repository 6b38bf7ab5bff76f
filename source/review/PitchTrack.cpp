#include "review/PitchTrack.h"

#include "analysis/FrameMeasurements.h"

namespace corvane::review
{
RowClock RowClock::ofFrames (double sampleRate) noexcept
{
    return { sampleRate > 0.0 ? frameLength / sampleRate : 0.0, 0.0 };
}
} // namespace corvane::review
