/*
 * Computes where the plot's lines, labels, bands and curve points go. Vertical positions come from
 * pitchToY(), which works in octaves around the root, and the line area's sides from plotLeft()
 * and plotRight(), so lines, shading and history agree. buildTuningLines() makes the list of
 * lines, findLitLine() picks from it, and the box functions size what surrounds one line. No state
 * is kept between calls.
 */
#include "presentation/Layout.h"

#include "analysis/PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane
{
bool sameBits (const PlotMetrics& a, const PlotMetrics& b) noexcept
{
    // Comparing raw memory works because the struct is made of floats alone, with no padding
    // between them.
    return std::memcmp (&a, &b, sizeof (PlotMetrics)) == 0;
}

bool LayoutKey::operator== (const LayoutKey& other) const noexcept
{
    // Width and height are compared by their bits, so a NaN size equals itself and does not make
    // an unchanged key look new.
    return rootNote == other.rootNote && tuning == other.tuning && scale == other.scale && range == other.range &&
           std::memcmp (&width, &other.width, sizeof (float)) == 0 &&
           std::memcmp (&height, &other.height, sizeof (float)) == 0 && sameBits (metrics, other.metrics) &&
           yardstick == other.yardstick;
}

float pitchToY (float frequencyHz, float rootHz, DisplaySpan span, float height) noexcept
{
    const auto position = std::log2 (frequencyHz / rootHz);
    // Octaves above the root are mapped linearly, the top of the span to 0.04 of the height, the
    // bottom to 0.96. With a span of -1 to 1 and a height of 100, the root lands at 50 and the
    // octave above it at 4.
    return ((span.top - position) / (span.top - span.bottom) * 0.92f + 0.04f) * height;
}

float pitchToY (float frequencyHz, float rootHz, DisplayRange range, float height) noexcept
{
    return pitchToY (frequencyHz, rootHz, displaySpan (range), height);
}

std::vector<TuningLine> buildTuningLines (const LayoutKey& key)
{
    return buildTuningLines (key.rootNote, key.tuning, key.scale, displaySpan (key.range), key.width, key.height,
                             key.metrics, key.yardstick);
}

float tunedRootFrequency (int rootNote, TuningSystem tuning, const Yardstick& yardstick) noexcept
{
    return yardstickStepFrequency (yardstick, tuning, rootNote, 0);
}

std::vector<TuningLine> buildTuningLines (int rootNote, TuningSystem tuning, Scale scale, DisplaySpan span, float width,
                                          float height, const PlotMetrics& metrics, const Yardstick& yardstick)
{
    std::vector<TuningLine> lines;
    // Written so that a NaN width or height also counts as empty.
    if (! (plotLeft (metrics) < plotRight (metrics, width)) || ! (height > 0.0f))
        return lines;

    const auto rootHz = tunedRootFrequency (rootNote, tuning, yardstick);
    // Rounded outwards to whole semitones: -1 to 1 gives steps -12 to 12, and a top of 0.6 (7.2
    // semitones) takes in step 8.
    const auto lowStep = static_cast<int> (std::floor (span.bottom * 12.0f));
    const auto highStep = static_cast<int> (std::ceil (span.top * 12.0f));
    lines.reserve (static_cast<size_t> (highStep - lowStep + 1));

    for (int n = lowStep; n <= highStep; ++n)
    {
        const auto midiNote = rootNote + n;
        if (! isInScale (scale, n) || midiNote < 0 || midiNote > 127)
            continue;

        const auto y = pitchToY (yardstickStepFrequency (yardstick, tuning, rootNote, n), rootHz, span, height);
        lines.push_back ({ midiNote, n, y, n % 12 == 0 });
    }
    return lines;
}

float ageToX (float ageSeconds, float historySeconds, float left, float right) noexcept
{
    // Not clamped: an age beyond historySeconds lands left of the line area. historySeconds must
    // not be 0.
    return right - (ageSeconds / historySeconds) * (right - left);
}

std::optional<FrequencyRange> detectableRange (double sampleRate, int highestNote) noexcept
{
    // The same lag bounds, cap and accepted range as the detector, so the shading marks exactly
    // what it cannot report.
    const auto note = highestNoteCarried (highestNote, sampleRate);
    const auto lags = PitchDetector::lagRange (sampleRate, note);
    if (lags.first > lags.last)
        return std::nullopt;

    // Frequency is the sample rate over the lag, so the longest lag gives the lowest pitch: at
    // 48000 Hz a lag of 480 samples means 100 Hz.
    const auto lowHz = std::max (sampleRate / lags.last, PitchDetector::lowestAcceptedHz);
    const auto highHz = std::min (sampleRate / lags.first, PitchDetector::highestAcceptedHzFor (note));
    if (lowHz >= highHz)
        return std::nullopt;
    return FrequencyRange { lowHz, highHz };
}

Box noteNameBox (const TuningLine& line, const PlotMetrics& metrics) noexcept
{
    const auto fontHeight = metrics.labelFontHeight;
    // Centred on the line, 0.8 font heights each way; the gap comes off the gutter's width, 42 - 6
    // = 36 pixels with the normal metrics.
    return { 0.0f, line.y - 0.8f * fontHeight, metrics.noteNameWidth - metrics.labelGap, 1.6f * fontHeight };
}

Box intervalLabelBox (const TuningLine& line, const PlotMetrics& metrics, float width) noexcept
{
    const auto fontHeight = metrics.labelFontHeight;
    const auto x = plotRight (metrics, width) + metrics.labelGap;
    return { x, line.y - 0.8f * fontHeight, width - x, 1.6f * fontHeight };
}

Box lineBand (const TuningLine& line, const PlotMetrics& metrics, float width) noexcept
{
    const auto thickness = line.isRoot ? metrics.rootLineThickness : metrics.lineThickness;
    const auto left = plotLeft (metrics);
    return { left, line.y - thickness / 2.0f, plotRight (metrics, width) - left, thickness };
}

Box markerQuad (float centreY, const PlotMetrics& metrics, float width) noexcept
{
    const auto right = plotRight (metrics, width);
    const auto height = metrics.markerThickness + 2.0f;
    return { right, centreY - height / 2.0f, width - right, height };
}

std::optional<TuningLine> findLitLine (const std::vector<TuningLine>& lines, const PitchReading& reading,
                                       float inTuneCents) noexcept
{
    if (! isInTune (reading, inTuneCents))
        return std::nullopt;

    // A note in tune but off the scale or outside the span has no line here, so nothing lights.
    for (const auto& line : lines)
        if (line.midiNote == reading.nearestNote->midiNote)
            return line;
    return std::nullopt;
}

RowSpan litRowSpan (const TuningLine& line, float labelFontHeight, float litBandScale) noexcept
{
    const auto height = labelFontHeight * litBandScale;
    return { line.y - height / 2.0f, line.y + height / 2.0f };
}

UndetectableBands undetectableBands (const FrequencyRange& range, float rootHz, DisplayRange displayRange, float width,
                                     float height) noexcept
{
    UndetectableBands bands;
    // Clamped to the plot, so a limit beyond an edge would give a band of no height, which is left
    // out.
    const auto yHigh =
        std::clamp (pitchToY (static_cast<float> (range.highHz), rootHz, displayRange, height), 0.0f, height);
    const auto yLow =
        std::clamp (pitchToY (static_cast<float> (range.lowHz), rootHz, displayRange, height), 0.0f, height);
    if (yHigh > 0.0f)
        bands.upper = Box { 0.0f, 0.0f, width, yHigh };
    if (yLow < height)
        bands.lower = Box { 0.0f, yLow, width, height - yLow };
    return bands;
}
} // namespace corvane
