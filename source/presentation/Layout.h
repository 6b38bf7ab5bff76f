#pragma once

#include "analysis/HighestNote.h"
#include "analysis/PitchReading.h"
#include "theory/DisplayRange.h"
#include "theory/Intonation.h"
#include "theory/Scales.h"
#include "theory/Tuning.h"
#include "theory/Yardstick.h"

#include <cmath>
#include <optional>
#include <vector>

/** The geometry of the pitch plot: where every line, label, band and the history go. All
    coordinates are logical pixels of the plot, origin at its top left, y downward. Pure
    functions, safe on any thread; only buildTuningLines allocates (its result). */
namespace corvane
{
/** The sizes that depend on the window size. */
struct PlotMetrics
{
    float labelFontHeight;
    float noteNameWidth;      // left gutter; the line area starts here
    float intervalLabelWidth; // right gutter: interval labels and the pitch marker
    float labelGap;           // between a label and the line area
    float rootLineThickness;  // lines on the root and its octaves
    float lineThickness;      // all other lines
    float markerThickness;    // the visible pitch marker band
    float litBandScale;       // height of the lit row, in label font heights
};

/** The lit row's height in label font heights, in either window size. */
inline constexpr float litRowScale = 1.1f;

inline constexpr PlotMetrics normalPlotMetrics { 15.5f, 42.0f, 30.0f, 6.0f, 3.0f, 1.75f, 2.0f, litRowScale };
inline constexpr PlotMetrics bigPlotMetrics { 16.5f, 42.0f, 30.0f, 6.0f, 4.0f, 2.5f, 2.0f, litRowScale };

/** Field-by-field, bit-for-bit equality, so that a cache keyed on metrics never misses a
    change (and -0 differs from 0). */
bool sameBits (const PlotMetrics& a, const PlotMetrics& b) noexcept;

/** One horizontal line of the plot: a step of the scale. */
struct TuningLine
{
    int midiNote = 0;    // root + semitones, 0..127
    int semitones = 0;   // above the root, negative below
    float y = 0.0f;      // vertical centre
    bool isRoot = false; // the root or one of its octaves
};

/** Everything the list of lines depends on. The note spelling is not part of it: it changes
    only the label text. */
struct LayoutKey
{
    int rootNote = defaultRootNote;
    TuningSystem tuning = defaultTuningSystem;
    Scale scale = defaultScale;
    DisplayRange range = defaultDisplayRange;
    float width = 0.0f;
    float height = 0.0f;
    PlotMetrics metrics = normalPlotMetrics;
    Yardstick yardstick;

    bool operator== (const LayoutKey& other) const noexcept;
    bool operator!= (const LayoutKey& other) const noexcept { return ! (*this == other); }
};

/** An axis-aligned rectangle in logical pixels. */
struct Box
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

/** The line area runs from plotLeft to plotRight; nothing is drawn in it when it is empty. */
inline float plotLeft (const PlotMetrics& metrics) noexcept
{
    return metrics.noteNameWidth;
}
inline float plotRight (const PlotMetrics& metrics, float width) noexcept
{
    return width - metrics.intervalLabelWidth;
}

/** Height of a frequency in the display range's span around the root: the top of the span 4 %
    of the height below the top edge, the bottom 4 % above the bottom edge. Not clamped. */
float pitchToY (float frequencyHz, float rootHz, DisplayRange range, float height) noexcept;

/** The same over any span of octaves around the root (a whole take's range, say). */
float pitchToY (float frequencyHz, float rootHz, DisplaySpan span, float height) noexcept;

/** The scale's steps inside the display range, lowest first (largest y first). Empty when the
    line area or the height is empty. */
std::vector<TuningLine> buildTuningLines (const LayoutKey& key);

/** The same over any span of octaves around the root, under a yardstick. */
std::vector<TuningLine> buildTuningLines (int rootNote, TuningSystem tuning, Scale scale, DisplaySpan span, float width,
                                          float height, const PlotMetrics& metrics, const Yardstick& yardstick = {});

/** The root's pitch under a yardstick: what the plot centres on. */
float tunedRootFrequency (int rootNote, TuningSystem tuning, const Yardstick& yardstick) noexcept;

/** Horizontal position of a history point of the given age: the newest at plotRight, one
    historySeconds old at plotLeft. */
float ageToX (float ageSeconds, float historySeconds, float left, float right) noexcept;

/** The frequencies the detector can report at a sample rate with a highest note, in Hz. */
struct FrequencyRange
{
    double lowHz;
    double highHz;
};
std::optional<FrequencyRange> detectableRange (double sampleRate, int highestNote = defaultHighestNote) noexcept;

/** Label and line geometry of one line. */
Box noteNameBox (const TuningLine& line, const PlotMetrics& metrics) noexcept;
Box intervalLabelBox (const TuningLine& line, const PlotMetrics& metrics, float width) noexcept;
Box lineBand (const TuningLine& line, const PlotMetrics& metrics, float width) noexcept;

/** The quad that carries the pitch marker: the right gutter, centred on the pitch, with one
    pixel of room above and below the visible band for its soft edge. */
Box markerQuad (float centreY, const PlotMetrics& metrics, float width) noexcept;

/** The line of the note being sung in tune (see isInTune in analysis/PitchReading.h), if the plot shows it. */
std::optional<TuningLine> findLitLine (const std::vector<TuningLine>& lines, const PitchReading& reading,
                                       float inTuneCents) noexcept;

/** Top and bottom of the lit row around a lit line. */
struct RowSpan
{
    float top = 0.0f;
    float bottom = 0.0f;
};
RowSpan litRowSpan (const TuningLine& line, float labelFontHeight, float litBandScale) noexcept;

/** The bands shading frequencies the detector cannot report, above and below its range. */
struct UndetectableBands
{
    std::optional<Box> upper;
    std::optional<Box> lower;
};
UndetectableBands undetectableBands (const FrequencyRange& range, float rootHz, DisplayRange displayRange, float width,
                                     float height) noexcept;
} // namespace corvane
