#include "review/TakeLayout.h"

#include "theory/YardstickChoice.h"

#include <algorithm>
#include <cmath>

namespace corvane::review
{
int takePictureWidth (double seconds) noexcept
{
    // Clamping happens before the cast, as converting an out-of-range double to int is undefined.
    // 60 s gives 6000 pixels, 5 s is raised to 900 and 200 s is held at 16000.
    const auto width = std::isfinite (seconds) ? std::round (seconds * takePixelsPerSecond) : 0.0;
    return static_cast<int> (
        std::clamp (width, static_cast<double> (narrowestTakePicture), static_cast<double> (widestTakePicture)));
}

int takePageCount (double seconds) noexcept
{
    if (! std::isfinite (seconds) || seconds <= takePageSeconds)
        return 1;
    // The small subtraction keeps rounding noise from opening an extra page: 240 s stays at 2,
    // while 240.5 s gives 3.
    return static_cast<int> (std::ceil (seconds / takePageSeconds - 1e-9));
}

std::string takePictureTitle (const std::string& fileName, const AnalysisSettings& settings)
{
    const auto scaleIndex =
        static_cast<std::size_t> (std::find (allScales.begin(), allScales.end(), settings.scale) - allScales.begin());
    auto title =
        fileName + "   root " +
        writtenNoteName (settings.rootNote, settings.naming, settings.rootNote, settings.scale) + ", " +
        scaleNames[scaleIndex] + ", " +
        (settings.yardstick.tuning.has_value() ? settings.tuningName
                                               : tuningSystemNames[static_cast<std::size_t> (settings.tuningSystem)]);
    if (settings.yardstick.a4Hz != defaultReferencePitchHz)
        title += ", A4 = " + spokenReferencePitch (settings.yardstick.a4Hz) + " Hz";
    if (settings.naming.transposition != 0)
        title += ", names " + describeTransposition (settings.naming.transposition);
    return title;
}

std::string centsLabel (double cents)
{
    // The sign is judged after rounding, so 0.4 and -0.4 both read "0" and 12.5 reads "+13".
    const auto whole = std::lround (cents);
    std::string label (whole > 0 ? "+" : "");
    label += std::to_string (whole);
    return label;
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
    // Each pass moves one end to the next scale step. Sung steps 4 to 7 in major grow to 4..9,
    // 2..9, 2..11, 0..11 and then 0..12, where the loop stops.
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
    // At 10 pixels a second and a minimum of 80, 5 s gives 50 pixels and is passed over, so 10 s
    // is chosen. The 600 s fallback applies even if it leaves less than the minimum.
    for (const auto seconds : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0 })
        if (seconds * pixelsPerSecond >= minimumPixels)
            return seconds;
    return 600.0;
}
} // namespace corvane::review
