#include "review/TakeLayout.h"

#include <algorithm>
#include <cmath>

namespace corvane::review
{
int takePictureWidth (double seconds) noexcept
{
    const auto width = std::isfinite (seconds) ? std::round (seconds * takePixelsPerSecond) : 0.0;
    return static_cast<int> (
        std::clamp (width, static_cast<double> (narrowestTakePicture), static_cast<double> (widestTakePicture)));
}

StepSpan takeStepSpan (const std::vector<FrameRow>& rows, Scale scale) noexcept
{
    std::optional<StepSpan> sung;
    for (const auto& row : rows)
    {
        if (! row.frequencyHz.has_value() || ! row.nearest.has_value())
            continue;
        const auto step = row.nearest->semitonesAboveRoot;
        sung = sung.has_value() ? StepSpan { std::min (sung->lowest, step), std::max (sung->highest, step) }
                                : StepSpan { step, step };
    }
    if (! sung.has_value())
        return {};

    auto span = *sung;
    for (bool upwards = true; span.highest - span.lowest < 12; upwards = ! upwards)
    {
        if (upwards)
            do
                ++span.highest;
            while (! isInScale (scale, span.highest));
        else
            do
                --span.lowest;
            while (! isInScale (scale, span.lowest));
    }
    return span;
}

double takeAxisStep (double pixelsPerSecond, double minimumPixels) noexcept
{
    for (const auto seconds : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0 })
        if (seconds * pixelsPerSecond >= minimumPixels)
            return seconds;
    return 600.0;
}
} // namespace corvane::review
