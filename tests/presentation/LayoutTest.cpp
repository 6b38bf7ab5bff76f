#include "presentation/Layout.h"

#include "analysis/PitchDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using corvane::Box;
using corvane::DisplayRange;
using corvane::LayoutKey;
using corvane::PlotMetrics;
using corvane::Scale;
using corvane::TuningLine;
using corvane::TuningSystem;

namespace
{
// Geometry is computed in single precision on values of at most about a thousand pixels, where
// one float ulp is below 1e-4 px and a handful of roundings stays well under 1e-3 px. Every
// fault worth catching (a wrong margin, span, gutter or thickness) moves things by whole pixels.
constexpr double pixelTolerance = 1.0e-3;

constexpr float plotWidth = 622.0f;
constexpr float plotHeight = 500.0f;

// The octaves above the root at the top and bottom of each display range, written out here so
// the expectations do not lean on the code that maps ranges to spans.
struct SpanInOctaves
{
    double top;
    double bottom;
};

SpanInOctaves spanOf (DisplayRange range)
{
    switch (range)
    {
        case DisplayRange::oneFullOctave:
            return { 1.0, 0.0 };
        case DisplayRange::twoHalfOctaves:
            return { 7.0 / 12.0, -7.0 / 12.0 };
        case DisplayRange::twoOctaves:
            break;
    }
    return { 1.0, -1.0 };
}

// The plot keeps 4 % of the height free above the span's top and below its bottom.
double expectedY (double octavesAboveRoot, DisplayRange range, double height)
{
    const auto span = spanOf (range);
    return ((span.top - octavesAboveRoot) / (span.top - span.bottom) * 0.92 + 0.04) * height;
}

double equalTemperedRootHz (int midiNote)
{
    return 440.0 * std::exp2 ((midiNote - 69) / 12.0);
}

// 5-limit just ratios as exact rationals, so the test does not reuse the library's float table.
double justOctavesAboveRoot (int semitones)
{
    static const double ratios[12] = { 1.0,         16.0 / 15.0, 9.0 / 8.0, 6.0 / 5.0, 5.0 / 4.0, 4.0 / 3.0,
                                       45.0 / 32.0, 3.0 / 2.0,   8.0 / 5.0, 5.0 / 3.0, 9.0 / 5.0, 15.0 / 8.0 };
    const auto octave = static_cast<int> (std::floor (semitones / 12.0));
    const auto pitchClass = semitones - 12 * octave;
    return std::log2 (ratios[pitchClass]) + octave;
}

float nextUp (float value)
{
    return std::nextafter (value, std::numeric_limits<float>::infinity());
}

std::vector<int> stepsOf (const std::vector<TuningLine>& lines)
{
    std::vector<int> steps;
    for (const auto& line : lines)
        steps.push_back (line.semitones);
    return steps;
}

void expectBox (const Box& actual, double x, double y, double width, double height, const std::string& context)
{
    EXPECT_NEAR (actual.x, x, pixelTolerance) << context;
    EXPECT_NEAR (actual.y, y, pixelTolerance) << context;
    EXPECT_NEAR (actual.width, width, pixelTolerance) << context;
    EXPECT_NEAR (actual.height, height, pixelTolerance) << context;
}

LayoutKey makeKey (int root, Scale scale, DisplayRange range, TuningSystem tuning = TuningSystem::equalTemperament)
{
    LayoutKey key;
    key.rootNote = root;
    key.tuning = tuning;
    key.scale = scale;
    key.range = range;
    key.width = plotWidth;
    key.height = plotHeight;
    key.metrics = corvane::normalPlotMetrics;
    return key;
}
} // namespace

//==============================================================================
TEST (PitchToY, PlacesTheSpanBetweenTheMarginsAndDoesNotClampBeyondIt)
{
    struct Case
    {
        DisplayRange range;
        double octavesAboveRoot;
        double fractionOfHeight;
    };
    const Case cases[] = {
        { DisplayRange::twoOctaves, 1.0, 0.04 },
        { DisplayRange::twoOctaves, -1.0, 0.96 },
        { DisplayRange::twoOctaves, 0.0, 0.5 },
        { DisplayRange::twoOctaves, 0.5, 0.27 },
        { DisplayRange::twoOctaves, 2.0, -0.42 }, // an octave above the top: above the plot
        { DisplayRange::twoOctaves, -2.0, 1.42 }, // an octave below the bottom: below the plot
        { DisplayRange::oneFullOctave, 1.0, 0.04 },
        { DisplayRange::oneFullOctave, 0.0, 0.96 },
        { DisplayRange::oneFullOctave, 0.5, 0.5 },
        { DisplayRange::oneFullOctave, -1.0, 1.88 },
        { DisplayRange::twoHalfOctaves, 7.0 / 12.0, 0.04 },
        { DisplayRange::twoHalfOctaves, -7.0 / 12.0, 0.96 },
        { DisplayRange::twoHalfOctaves, 0.0, 0.5 },
        { DisplayRange::twoHalfOctaves, 1.0, 0.04 - (5.0 / 12.0) / (14.0 / 12.0) * 0.92 },
    };

    for (const double rootHz : { 261.6255653, 440.0, 100.0 })
        for (const float height : { plotHeight, 317.0f, 1000.0f })
            for (const auto& c : cases)
            {
                const auto frequency = static_cast<float> (rootHz * std::exp2 (c.octavesAboveRoot));
                EXPECT_NEAR (corvane::pitchToY (frequency, static_cast<float> (rootHz), c.range, height),
                             c.fractionOfHeight * height, pixelTolerance)
                    << "range " << static_cast<int> (c.range) << " octaves " << c.octavesAboveRoot << " root " << rootHz
                    << " height " << height;
            }
}

//==============================================================================
TEST (TuningLines, MajorOverTwoOctavesAroundMiddleC)
{
    const auto lines = corvane::buildTuningLines (makeKey (60, Scale::major, DisplayRange::twoOctaves));

    const std::vector<int> expectedNotes { 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72 };
    ASSERT_EQ (lines.size(), expectedNotes.size());

    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i].midiNote, expectedNotes[i]);
        EXPECT_EQ (lines[i].semitones, expectedNotes[i] - 60);
        const auto isOctaveOfC = expectedNotes[i] == 48 || expectedNotes[i] == 60 || expectedNotes[i] == 72;
        EXPECT_EQ (lines[i].isRoot, isOctaveOfC) << "note " << expectedNotes[i];
    }

    // The octave below sits on the bottom margin, the octave above on the top one.
    EXPECT_NEAR (lines.front().y, 480.0, pixelTolerance);
    EXPECT_NEAR (lines[7].y, 250.0, pixelTolerance);
    EXPECT_NEAR (lines.back().y, 20.0, pixelTolerance);
}

TEST (TuningLines, ListTheScaleStepsInsideTheRangeAndInsideMidi)
{
    struct Case
    {
        const char* name;
        int root;
        Scale scale;
        DisplayRange range;
        std::vector<int> steps;
    };
    const std::vector<Case> cases {
        { "C major, two octaves",
          60,
          Scale::major,
          DisplayRange::twoOctaves,
          { -12, -10, -8, -7, -5, -3, -1, 0, 2, 4, 5, 7, 9, 11, 12 } },
        { "C chromatic, one octave",
          60,
          Scale::chromatic,
          DisplayRange::oneFullOctave,
          { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
        { "C major, two half octaves",
          60,
          Scale::major,
          DisplayRange::twoHalfOctaves,
          { -7, -5, -3, -1, 0, 2, 4, 5, 7 } },
        { "C chromatic, two half octaves",
          60,
          Scale::chromatic,
          DisplayRange::twoHalfOctaves,
          { -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7 } },
        { "C major pentatonic, two octaves",
          60,
          Scale::majorPentatonic,
          DisplayRange::twoOctaves,
          { -12, -10, -8, -5, -3, 0, 2, 4, 7, 9, 12 } },
        { "A blues, one octave", 57, Scale::blues, DisplayRange::oneFullOctave, { 0, 3, 5, 6, 7, 10, 12 } },
        { "D minor pentatonic, two half octaves",
          62,
          Scale::minorPentatonic,
          DisplayRange::twoHalfOctaves,
          { -7, -5, -2, 0, 3, 5, 7 } },
        { "low root reaches note 24",
          36,
          Scale::major,
          DisplayRange::twoOctaves,
          { -12, -10, -8, -7, -5, -3, -1, 0, 2, 4, 5, 7, 9, 11, 12 } },
        { "high root reaches note 90", 78, Scale::major, DisplayRange::oneFullOctave, { 0, 2, 4, 5, 7, 9, 11, 12 } },
        // Root 5: step -5 lands on MIDI 0 exactly and stays; -7 and below would be negative.
        { "root 5 drops notes below 0",
          5,
          Scale::major,
          DisplayRange::twoOctaves,
          { -5, -3, -1, 0, 2, 4, 5, 7, 9, 11, 12 } },
        // Root 120: step 7 lands on MIDI 127 exactly and stays; 9 and above would be past it.
        { "root 120 drops notes above 127",
          120,
          Scale::major,
          DisplayRange::twoOctaves,
          { -12, -10, -8, -7, -5, -3, -1, 0, 2, 4, 5, 7 } },
        { "root 127 keeps only the lower octave",
          127,
          Scale::chromatic,
          DisplayRange::twoOctaves,
          { -12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0 } },
        { "root 0 keeps only the upper half",
          0,
          Scale::chromatic,
          DisplayRange::twoHalfOctaves,
          { 0, 1, 2, 3, 4, 5, 6, 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto lines = corvane::buildTuningLines (makeKey (c.root, c.scale, c.range));

        ASSERT_EQ (stepsOf (lines), c.steps);
        for (const auto& line : lines)
        {
            EXPECT_EQ (line.midiNote, c.root + line.semitones);
            EXPECT_EQ (line.isRoot, line.semitones == -12 || line.semitones == 0 || line.semitones == 12)
                << "step " << line.semitones;
            EXPECT_NEAR (line.y, expectedY (line.semitones / 12.0, c.range, plotHeight), pixelTolerance)
                << "step " << line.semitones;
        }

        // Drawn from the bottom of the plot upward.
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_LT (lines[i].y, lines[i - 1].y) << "after step " << lines[i - 1].semitones;
    }
}

TEST (TuningLines, JustTuningMovesOnlyTheStepsBetweenOctaves)
{
    const auto equal = corvane::buildTuningLines (makeKey (60, Scale::chromatic, DisplayRange::twoOctaves));
    const auto just =
        corvane::buildTuningLines (makeKey (60, Scale::chromatic, DisplayRange::twoOctaves, TuningSystem::just));

    ASSERT_EQ (just.size(), 25u);
    ASSERT_EQ (stepsOf (just), stepsOf (equal));

    for (size_t i = 0; i < just.size(); ++i)
    {
        const auto step = just[i].semitones;
        EXPECT_EQ (just[i].midiNote, equal[i].midiNote);
        EXPECT_EQ (just[i].isRoot, equal[i].isRoot);
        EXPECT_NEAR (just[i].y, expectedY (justOctavesAboveRoot (step), DisplayRange::twoOctaves, plotHeight),
                     pixelTolerance)
            << "step " << step;

        if (step % 12 == 0)
        {
            EXPECT_EQ (just[i].y, equal[i].y) << "octave step " << step;
        }
    }

    // The just major third (5:4) is about 14 cents flat of the tempered one, so lower on screen:
    // (4/12 - log2 1.25) octaves * 0.46 of the height per octave, about 2.6 px at 500 px.
    const auto third = static_cast<size_t> (12 + 4);
    ASSERT_EQ (just[third].semitones, 4);
    EXPECT_GT (just[third].y, equal[third].y);
    EXPECT_NEAR (just[third].y - equal[third].y, (4.0 / 12.0 - std::log2 (1.25)) * 0.46 * plotHeight, pixelTolerance);
}

TEST (TuningLines, NeedANonEmptyLineAreaAndHeight)
{
    struct Case
    {
        const char* name;
        PlotMetrics metrics;
        float width;
        float height;
        bool usable;
    };
    constexpr PlotMetrics narrowGutters { 15.5f, 10.0f, 10.0f, 6.0f, 3.0f, 1.75f, 2.0f, 1.1f };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "normal, gutters fill the width", corvane::normalPlotMetrics, 72.0f, plotHeight, false },
        { "normal, one pixel of line area", corvane::normalPlotMetrics, 73.0f, plotHeight, true },
        { "normal, half a pixel of line area", corvane::normalPlotMetrics, 72.5f, plotHeight, true },
        { "big, gutters fill the width", corvane::bigPlotMetrics, 72.0f, plotHeight, false },
        { "big, one pixel of line area", corvane::bigPlotMetrics, 73.0f, plotHeight, true },
        { "narrow gutters, 20 px", narrowGutters, 20.0f, plotHeight, false },
        { "narrow gutters, 21 px", narrowGutters, 21.0f, plotHeight, true },
        { "zero width", corvane::normalPlotMetrics, 0.0f, plotHeight, false },
        { "negative width", corvane::normalPlotMetrics, -100.0f, plotHeight, false },
        { "zero height", corvane::normalPlotMetrics, plotWidth, 0.0f, false },
        { "negative height", corvane::normalPlotMetrics, plotWidth, -1.0f, false },
        { "NaN height", corvane::normalPlotMetrics, plotWidth, nan, false },
        { "tiny height", corvane::normalPlotMetrics, plotWidth, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        auto key = makeKey (60, Scale::major, DisplayRange::twoOctaves);
        key.metrics = c.metrics;
        key.width = c.width;
        key.height = c.height;

        const auto lines = corvane::buildTuningLines (key);
        if (c.usable)
        {
            // The gutters decide only whether there is a plot, never where the lines go.
            ASSERT_EQ (lines.size(), 15u) << c.name;
            EXPECT_NEAR (lines.front().y, 0.96 * c.height, pixelTolerance) << c.name;
            EXPECT_NEAR (lines.back().y, 0.04 * c.height, pixelTolerance) << c.name;
        }
        else
        {
            EXPECT_TRUE (lines.empty()) << c.name;
        }
    }
}

TEST (TuningLines, NaNWidthLeavesNoLineArea)
{
    // A width that is not a number gives no line area (plotLeft < plotRight does not hold), just
    // as a NaN height gives no height; drawing lines across it would put NaN into every box.
    auto key = makeKey (60, Scale::major, DisplayRange::twoOctaves);
    key.width = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (corvane::buildTuningLines (key).empty());
}

//==============================================================================
TEST (LayoutKey, EveryFieldTakesPartBitForBit)
{
    struct Mutation
    {
        const char* name;
        void (*apply) (LayoutKey&);
    };
    // One ulp is the smallest change a size can make; a tolerant comparison would miss it and
    // leave a stale layout in the cache.
    const Mutation mutations[] = {
        { "root", [] (LayoutKey& k) { k.rootNote = 61; } },
        { "tuning", [] (LayoutKey& k) { k.tuning = TuningSystem::just; } },
        { "scale", [] (LayoutKey& k) { k.scale = Scale::minor; } },
        { "range", [] (LayoutKey& k) { k.range = DisplayRange::oneFullOctave; } },
        { "width", [] (LayoutKey& k) { k.width = nextUp (k.width); } },
        { "height", [] (LayoutKey& k) { k.height = nextUp (k.height); } },
        { "labelFontHeight", [] (LayoutKey& k) { k.metrics.labelFontHeight = nextUp (k.metrics.labelFontHeight); } },
        { "noteNameWidth", [] (LayoutKey& k) { k.metrics.noteNameWidth = nextUp (k.metrics.noteNameWidth); } },
        { "intervalLabelWidth",
          [] (LayoutKey& k) { k.metrics.intervalLabelWidth = nextUp (k.metrics.intervalLabelWidth); } },
        { "labelGap", [] (LayoutKey& k) { k.metrics.labelGap = nextUp (k.metrics.labelGap); } },
        { "rootLineThickness",
          [] (LayoutKey& k) { k.metrics.rootLineThickness = nextUp (k.metrics.rootLineThickness); } },
        { "lineThickness", [] (LayoutKey& k) { k.metrics.lineThickness = nextUp (k.metrics.lineThickness); } },
        { "markerThickness", [] (LayoutKey& k) { k.metrics.markerThickness = nextUp (k.metrics.markerThickness); } },
        { "litBandScale", [] (LayoutKey& k) { k.metrics.litBandScale = nextUp (k.metrics.litBandScale); } },
        { "big metrics", [] (LayoutKey& k) { k.metrics = corvane::bigPlotMetrics; } },
    };

    const auto base = makeKey (60, Scale::major, DisplayRange::twoOctaves);
    const auto copy = base;
    EXPECT_TRUE (base == copy);
    EXPECT_FALSE (base != copy);

    for (const auto& m : mutations)
    {
        auto changed = base;
        m.apply (changed);
        EXPECT_FALSE (base == changed) << m.name;
        EXPECT_FALSE (changed == base) << m.name;
        EXPECT_TRUE (base != changed) << m.name;
    }
}

TEST (LayoutKey, SignedZerosDifferAndIdenticalNaNsMatch)
{
    auto positive = makeKey (60, Scale::major, DisplayRange::twoOctaves);
    positive.width = 0.0f;
    positive.height = 0.0f;
    positive.metrics.labelGap = 0.0f;

    auto negativeWidth = positive;
    negativeWidth.width = -0.0f;
    auto negativeHeight = positive;
    negativeHeight.height = -0.0f;
    auto negativeGap = positive;
    negativeGap.metrics.labelGap = -0.0f;

    EXPECT_TRUE (positive != negativeWidth);
    EXPECT_TRUE (positive != negativeHeight);
    EXPECT_TRUE (positive != negativeGap);
    EXPECT_FALSE (corvane::sameBits (positive.metrics, negativeGap.metrics));

    // A NaN size compares unequal to itself as a float, but the key must still find itself,
    // or a cache keyed on it would rebuild on every paint.
    const auto quietNaN = std::bit_cast<float> (std::uint32_t { 0x7fc00000u });
    const auto otherNaN = std::bit_cast<float> (std::uint32_t { 0x7fc00001u });
    auto nanKey = makeKey (60, Scale::major, DisplayRange::twoOctaves);
    nanKey.width = quietNaN;
    nanKey.metrics.lineThickness = quietNaN;
    const auto sameNaNKey = nanKey;
    EXPECT_TRUE (nanKey == sameNaNKey);
    EXPECT_TRUE (corvane::sameBits (nanKey.metrics, sameNaNKey.metrics));

    auto otherNaNKey = nanKey;
    otherNaNKey.width = otherNaN;
    EXPECT_TRUE (nanKey != otherNaNKey);
}

//==============================================================================
TEST (AgeToX, RunsFromTheRightEdgeNowToTheLeftEdgeAtTheEndOfHistory)
{
    struct Case
    {
        float age;
        float history;
        float left;
        float right;
        double x;
    };
    const Case cases[] = {
        { 0.0f, 8.0f, 42.0f, 592.0f, 592.0 },   { 8.0f, 8.0f, 42.0f, 592.0f, 42.0 },
        { 4.0f, 8.0f, 42.0f, 592.0f, 317.0 },   { 2.0f, 8.0f, 42.0f, 592.0f, 454.5 },
        { 1.0f, 4.0f, 42.0f, 592.0f, 454.5 },   { 3.0f, 4.0f, 10.0f, 110.0f, 35.0 },
        { 16.0f, 8.0f, 42.0f, 592.0f, -508.0 }, // older than the history: off the left, not clamped
    };
    for (const auto& c : cases)
        EXPECT_NEAR (corvane::ageToX (c.age, c.history, c.left, c.right), c.x, pixelTolerance)
            << "age " << c.age << " of " << c.history << " over " << c.left << ".." << c.right;
}

//==============================================================================
namespace
{
// The band the detector accepts. The shading has to match the detector to the last bit, so its
// constants are the reference; AcceptedBandIsHalfASemitoneBeyondC2AndC6 pins their values.
const double acceptedLowHz = static_cast<double> (corvane::PitchDetector::lowestAcceptedHz);
const double acceptedHighHz = static_cast<double> (corvane::PitchDetector::highestAcceptedHz);

// The detector's limits, worked out here from its searched band (60..1300 Hz at C6), its
// 1024-lag window and its accepted band. A higher note raises the top of both bands by its
// distance from C6, and is lowered a note at a time, never below C6, while the top of the
// searched band lies above half the rate.
std::optional<corvane::FrequencyRange> expectedDetectableRange (double rate, int highestNote = 84)
{
    if (! (rate > 0.0))
        return std::nullopt;
    auto note = highestNote;
    while (note > 84 && 1300.0 * std::exp2 ((note - 84) / 12.0) > rate / 2.0)
        --note;
    const auto factor = std::exp2 ((note - 84) / 12.0);
    const auto shortestLag = std::ceil (rate / (1300.0 * factor));
    if (shortestLag > 1024.0)
        return std::nullopt;
    const auto shortest = std::max (2.0, shortestLag);
    const auto longest = std::min (std::floor (rate / 60.0), 1024.0);
    if (shortest > longest)
        return std::nullopt;
    const auto low = std::max (rate / longest, acceptedLowHz);
    const auto high = std::min (rate / shortest, acceptedHighHz * factor);
    if (low >= high)
        return std::nullopt;
    return corvane::FrequencyRange { low, high };
}
} // namespace

TEST (DetectableRange, AcceptedBandIsHalfASemitoneBeyondC2AndC6)
{
    // Within 0.01 Hz (under 0.3 cents at C2): the constants are these pitches rounded to a few
    // decimals, and a band a semitone off or ending on C2/C6 itself would be far outside.
    EXPECT_NEAR (acceptedLowHz, 440.0 * std::exp2 ((36 - 69) / 12.0 - 1.0 / 24.0), 0.01);
    EXPECT_NEAR (acceptedHighHz, 440.0 * std::exp2 ((84 - 69) / 12.0 + 1.0 / 24.0), 0.01);
}

TEST (DetectableRange, FollowsTheDetectorsLagsAndAcceptedBand)
{
    const double rates[] = { 0.0,
                             -1.0,
                             60.0,
                             120.0,
                             130.0,
                             200.0,
                             1000.0,
                             4000.0,
                             8000.0,
                             44100.0,
                             48000.0,
                             88200.0,
                             96000.0,
                             192000.0,
                             1.2e6,
                             2.0e6,
                             std::numeric_limits<double>::infinity() };
    for (const auto rate : rates)
    {
        const auto expected = expectedDetectableRange (rate);
        const auto actual = corvane::detectableRange (rate);
        ASSERT_EQ (actual.has_value(), expected.has_value()) << "rate " << rate;
        if (expected.has_value())
        {
            EXPECT_DOUBLE_EQ (actual->lowHz, expected->lowHz) << "rate " << rate;
            EXPECT_DOUBLE_EQ (actual->highHz, expected->highHz) << "rate " << rate;
        }

        // Every highest note, and the rates where the cap begins for C7 and C8.
        for (int note = 84; note <= 108; ++note)
        {
            for (const auto r : { rate, 5200.0, std::nextafter (5200.0, 0.0), 10400.0, std::nextafter (10400.0, 0.0) })
            {
                const auto expectedRaised = expectedDetectableRange (r, note);
                const auto raised = corvane::detectableRange (r, note);
                ASSERT_EQ (raised.has_value(), expectedRaised.has_value()) << "rate " << r << ", note " << note;
                if (expectedRaised.has_value())
                {
                    EXPECT_DOUBLE_EQ (raised->lowHz, expectedRaised->lowHz) << "rate " << r << ", note " << note;
                    EXPECT_DOUBLE_EQ (raised->highHz, expectedRaised->highHz) << "rate " << r << ", note " << note;
                }
            }
        }
    }
}

TEST (DetectableRange, WorkedRatesWithTheHighestNoteRaised)
{
    struct Case
    {
        double rate;
        int highestNote;
        double lowHz;
        double highHz;
    };
    const Case cases[] = {
        // Half a semitone above C7 and C8, where the lags reach beyond them.
        { 48000.0, 96, acceptedLowHz, 2154.3294 },
        { 48000.0, 108, acceptedLowHz, 4308.6588 },
        { 44100.0, 108, acceptedLowHz, 4308.6588 },
        { 96000.0, 108, 93.75, 4308.6588 },
        // At 10400 Hz C8's shortest lag is 2 samples (5200 Hz), still above its accepted limit.
        { 10400.0, 108, acceptedLowHz, 4308.6588 },
        // 8 kHz carries G7, whose shortest lag is 3 samples: 2666.7 Hz is the top.
        { 8000.0, 108, acceptedLowHz, 8000.0 / 3.0 },
        // 1 kHz carries C6 only, as before.
        { 1000.0, 108, acceptedLowHz, 500.0 },
    };
    for (const auto& c : cases)
    {
        const auto range = corvane::detectableRange (c.rate, c.highestNote);
        ASSERT_TRUE (range.has_value()) << c.rate << ", note " << c.highestNote;
        EXPECT_DOUBLE_EQ (range->lowHz, c.lowHz) << c.rate << ", note " << c.highestNote;
        EXPECT_DOUBLE_EQ (range->highHz, c.highHz) << c.rate << ", note " << c.highestNote;
    }
}

TEST (DetectableRange, WorkedRates)
{
    // At the usual rates the lags reach beyond the accepted band on both sides.
    for (const double rate : { 8000.0, 44100.0, 48000.0 })
    {
        const auto range = corvane::detectableRange (rate);
        ASSERT_TRUE (range.has_value()) << rate;
        EXPECT_EQ (range->lowHz, acceptedLowHz) << rate;
        EXPECT_EQ (range->highHz, acceptedHighHz) << rate;
    }

    // Above about 65 kHz the longest lag (1024) no longer reaches down to the accepted low end.
    const auto at96k = corvane::detectableRange (96000.0);
    ASSERT_TRUE (at96k.has_value());
    EXPECT_EQ (at96k->lowHz, 93.75);
    EXPECT_EQ (at96k->highHz, acceptedHighHz);

    const auto at192k = corvane::detectableRange (192000.0);
    ASSERT_TRUE (at192k.has_value());
    EXPECT_EQ (at192k->lowHz, 187.5);

    // At 1 kHz the shortest lag would be 1 sample, but a lag is never shorter than 2: 500 Hz tops it.
    const auto at1k = corvane::detectableRange (1000.0);
    ASSERT_TRUE (at1k.has_value());
    EXPECT_EQ (at1k->lowHz, acceptedLowHz);
    EXPECT_EQ (at1k->highHz, 500.0);

    // At 200 Hz the longest lag is floor (200 / 60) = 3.
    const auto at200 = corvane::detectableRange (200.0);
    ASSERT_TRUE (at200.has_value());
    EXPECT_DOUBLE_EQ (at200->lowHz, 200.0 / 3.0);
    EXPECT_EQ (at200->highHz, 100.0);

    // Lags 924..1024 at 1.2 MHz are all above 1077 Hz; at 2 MHz not even one lag fits.
    EXPECT_FALSE (corvane::detectableRange (1.2e6).has_value());
    EXPECT_FALSE (corvane::detectableRange (2.0e6).has_value());
    // Before the host gives a rate.
    EXPECT_FALSE (corvane::detectableRange (0.0).has_value());
    EXPECT_FALSE (corvane::detectableRange (-1.0).has_value());
    // So slow that the longest lag (1 sample) is shorter than the shortest allowed (2).
    EXPECT_FALSE (corvane::detectableRange (60.0).has_value());
}

//==============================================================================
TEST (LabelsAndBands, SitAroundEachLineInTheirGutters)
{
    constexpr PlotMetrics custom { 10.0f, 50.0f, 40.0f, 8.0f, 5.0f, 1.0f, 3.0f, 1.5f };

    struct Case
    {
        const char* name;
        PlotMetrics metrics;
        float width;
        float y;
        bool isRoot;
        // expected boxes: note name, interval label, line band (x, y, w, h each)
        double noteName[4];
        double interval[4];
        double band[4];
    };
    const Case cases[] = {
        { "normal, root line",
          corvane::normalPlotMetrics,
          622.0f,
          250.0f,
          true,
          { 0.0, 237.6, 36.0, 24.8 },
          { 598.0, 237.6, 24.0, 24.8 },
          { 42.0, 248.5, 550.0, 3.0 } },
        { "normal, other line",
          corvane::normalPlotMetrics,
          622.0f,
          100.0f,
          false,
          { 0.0, 87.6, 36.0, 24.8 },
          { 598.0, 87.6, 24.0, 24.8 },
          { 42.0, 99.125, 550.0, 1.75 } },
        { "big, root line",
          corvane::bigPlotMetrics,
          900.0f,
          250.0f,
          true,
          { 0.0, 236.8, 36.0, 26.4 },
          { 876.0, 236.8, 24.0, 26.4 },
          { 42.0, 248.0, 828.0, 4.0 } },
        { "big, other line",
          corvane::bigPlotMetrics,
          900.0f,
          40.0f,
          false,
          { 0.0, 26.8, 36.0, 26.4 },
          { 876.0, 26.8, 24.0, 26.4 },
          { 42.0, 38.75, 828.0, 2.5 } },
        { "custom, root line",
          custom,
          400.0f,
          50.0f,
          true,
          { 0.0, 42.0, 42.0, 16.0 },
          { 368.0, 42.0, 32.0, 16.0 },
          { 50.0, 47.5, 310.0, 5.0 } },
        { "custom, other line",
          custom,
          400.0f,
          50.0f,
          false,
          { 0.0, 42.0, 42.0, 16.0 },
          { 368.0, 42.0, 32.0, 16.0 },
          { 50.0, 49.5, 310.0, 1.0 } },
    };

    for (const auto& c : cases)
    {
        TuningLine line;
        line.midiNote = 60;
        line.semitones = 0;
        line.y = c.y;
        line.isRoot = c.isRoot;

        const std::string name (c.name);
        expectBox (corvane::noteNameBox (line, c.metrics), c.noteName[0], c.noteName[1], c.noteName[2], c.noteName[3],
                   name + ": note name");
        expectBox (corvane::intervalLabelBox (line, c.metrics, c.width), c.interval[0], c.interval[1], c.interval[2],
                   c.interval[3], name + ": interval label");
        expectBox (corvane::lineBand (line, c.metrics, c.width), c.band[0], c.band[1], c.band[2], c.band[3],
                   name + ": line band");
    }
}

TEST (LabelsAndBands, MarkerQuadFillsTheRightGutterWithAPixelOfSoftEdge)
{
    constexpr PlotMetrics custom { 10.0f, 50.0f, 40.0f, 8.0f, 5.0f, 1.0f, 3.0f, 1.5f };
    expectBox (corvane::markerQuad (250.0f, corvane::normalPlotMetrics, 622.0f), 592.0, 248.0, 30.0, 4.0, "normal");
    expectBox (corvane::markerQuad (-3.0f, corvane::bigPlotMetrics, 900.0f), 870.0, -5.0, 30.0, 4.0, "big");
    expectBox (corvane::markerQuad (100.5f, custom, 400.0f), 360.0, 98.0, 40.0, 5.0, "custom");
}

TEST (LabelsAndBands, LitRowSpansTheScaledFontHeight)
{
    TuningLine line;
    line.y = 250.0f;

    const auto normal = corvane::litRowSpan (line, 15.5f, 1.1f); // 17.05 px tall
    EXPECT_NEAR (normal.top, 241.475, pixelTolerance);
    EXPECT_NEAR (normal.bottom, 258.525, pixelTolerance);

    const auto big = corvane::litRowSpan (line, 16.5f, 1.1f); // 18.15 px tall
    EXPECT_NEAR (big.top, 240.925, pixelTolerance);
    EXPECT_NEAR (big.bottom, 259.075, pixelTolerance);

    line.y = 10.0f;
    const auto custom = corvane::litRowSpan (line, 10.0f, 3.0f); // 30 px tall, may leave the plot
    EXPECT_NEAR (custom.top, -5.0, pixelTolerance);
    EXPECT_NEAR (custom.bottom, 25.0, pixelTolerance);
}

//==============================================================================
class LitLine : public ::testing::Test
{
protected:
    const std::vector<TuningLine> lines =
        corvane::buildTuningLines (makeKey (60, Scale::major, DisplayRange::twoOctaves));

    static corvane::PitchReading readingOf (int midiNote, float cents)
    {
        corvane::PitchReading reading;
        reading.frequencyHz = 261.6f;
        reading.nearestNote = corvane::NearestNote { midiNote, cents, midiNote - 60 };
        return reading;
    }

    static void expectSameLine (const std::optional<TuningLine>& actual, const TuningLine& expected)
    {
        ASSERT_TRUE (actual.has_value());
        EXPECT_EQ (actual->midiNote, expected.midiNote);
        EXPECT_EQ (actual->semitones, expected.semitones);
        EXPECT_EQ (actual->y, expected.y);
        EXPECT_EQ (actual->isRoot, expected.isRoot);
    }

    const TuningLine* lineFor (int midiNote) const
    {
        const auto found = std::find_if (lines.begin(), lines.end(),
                                         [midiNote] (const TuningLine& l) { return l.midiNote == midiNote; });
        return found == lines.end() ? nullptr : &*found;
    }
};

TEST_F (LitLine, LightsOnlyANoteOnThePlotStrictlyWithinTheTolerance)
{
    ASSERT_EQ (lines.size(), 15u);

    struct Case
    {
        int midiNote;
        float cents;
        float inTuneCents;
        bool lit;
    };
    const Case cases[] = {
        { 64, 14.9f, 15.0f, true },
        { 64, -14.9f, 15.0f, true },
        { 64, 0.0f, 15.0f, true },
        { 64, 15.0f, 15.0f, false }, // the bound itself is out of tune
        { 64, -15.0f, 15.0f, false },
        { 64, 40.0f, 15.0f, false },
        { 48, 1.0f, 15.0f, true }, // the lowest and highest lines count too
        { 72, -1.0f, 15.0f, true },
        { 60, 4.9f, 5.0f, true },
        { 60, 5.0f, 5.0f, false },
        { 61, 0.0f, 15.0f, false }, // not a step of C major
        { 74, 0.0f, 15.0f, false }, // in the scale, but above the plotted range
        { 64, std::numeric_limits<float>::quiet_NaN(), 15.0f, false },
    };

    for (const auto& c : cases)
    {
        const auto lit = corvane::findLitLine (lines, readingOf (c.midiNote, c.cents), c.inTuneCents);
        SCOPED_TRACE ("note " + std::to_string (c.midiNote) + " at " + std::to_string (c.cents) + " cents within " +
                      std::to_string (c.inTuneCents));
        if (c.lit)
        {
            const auto* expected = lineFor (c.midiNote);
            ASSERT_NE (expected, nullptr);
            expectSameLine (lit, *expected);
        }
        else
        {
            EXPECT_FALSE (lit.has_value());
        }
    }
}

TEST_F (LitLine, NothingWithoutANearestNoteOrWithoutLines)
{
    corvane::PitchReading silent;
    EXPECT_FALSE (corvane::findLitLine (lines, silent, 15.0f).has_value());

    auto pitchedButOffTheMidiRange = readingOf (64, 0.0f);
    pitchedButOffTheMidiRange.nearestNote.reset();
    EXPECT_FALSE (corvane::findLitLine (lines, pitchedButOffTheMidiRange, 15.0f).has_value());

    EXPECT_FALSE (corvane::findLitLine ({}, readingOf (60, 0.0f), 15.0f).has_value());
}

TEST_F (LitLine, TakesTheFirstOfTwoLinesForTheSameNote)
{
    const std::vector<TuningLine> duplicated {
        { 59, -1, 300.0f, false }, { 60, 0, 250.0f, true }, { 60, 12, 20.0f, false }, { 62, 2, 200.0f, false }
    };
    expectSameLine (corvane::findLitLine (duplicated, readingOf (60, 3.0f), 15.0f), duplicated[1]);
}

//==============================================================================
TEST (UndetectableBands, ShadeWhatTheDetectorCannotReportAtRealRates)
{

    struct Case
    {
        const char* name;
        corvane::FrequencyRange detectable;
        int root;
        DisplayRange range;
        bool upper;
        bool lower;
    };
    // Presence worked out by hand: a band exists when the limit falls inside the visible
    // plot, which reaches 0.04 / 0.92 of the span beyond its top and bottom.
    const corvane::FrequencyRange at48k { acceptedLowHz, acceptedHighHz };
    const Case cases[] = {
        { "48k, C4, two octaves", at48k, 60, DisplayRange::twoOctaves, false, false },
        { "48k, C4, one octave", at48k, 60, DisplayRange::oneFullOctave, false, false },
        { "48k, C4, two half octaves", at48k, 60, DisplayRange::twoHalfOctaves, false, false },
        { "48k, C6, two octaves", at48k, 84, DisplayRange::twoOctaves, true, false },
        { "48k, C2, two octaves", at48k, 36, DisplayRange::twoOctaves, false, true },
        { "48k, F#5, two half octaves", at48k, 78, DisplayRange::twoHalfOctaves, true, false },
        { "48k, E2, two half octaves", at48k, 40, DisplayRange::twoHalfOctaves, false, true },
        { "48k, F#1, one octave", at48k, 30, DisplayRange::oneFullOctave, false, true },
        // D3's lowest visible pitch is about 69 Hz: clear at 48 kHz, shaded from 96 kHz on.
        { "48k, D3, two octaves", at48k, 50, DisplayRange::twoOctaves, false, false },
        { "96k, D3, two octaves", { 93.75, acceptedHighHz }, 50, DisplayRange::twoOctaves, false, true },
        // Ab2's lowest visible pitch is about 101 Hz: clear even at 96 kHz, shaded at 192 kHz.
        { "96k, Ab2, one octave", { 93.75, acceptedHighHz }, 44, DisplayRange::oneFullOctave, false, false },
        { "192k, Ab2, one octave", { 187.5, acceptedHighHz }, 44, DisplayRange::oneFullOctave, false, true },
        // B4's highest visible pitch is about 1018 Hz: clear at 48 kHz, shaded at 4 kHz (top 1000 Hz).
        { "48k, B4, one octave", at48k, 71, DisplayRange::oneFullOctave, false, false },
        { "4k, B4, one octave", { acceptedLowHz, 1000.0 }, 71, DisplayRange::oneFullOctave, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto rootHz = equalTemperedRootHz (c.root);
        const auto bands =
            corvane::undetectableBands (c.detectable, static_cast<float> (rootHz), c.range, plotWidth, plotHeight);

        ASSERT_EQ (bands.upper.has_value(), c.upper);
        ASSERT_EQ (bands.lower.has_value(), c.lower);

        if (c.upper)
        {
            const auto yHigh = expectedY (std::log2 (c.detectable.highHz / rootHz), c.range, plotHeight);
            expectBox (*bands.upper, 0.0, 0.0, plotWidth, yHigh, "upper");
        }
        if (c.lower)
        {
            const auto yLow = expectedY (std::log2 (c.detectable.lowHz / rootHz), c.range, plotHeight);
            expectBox (*bands.lower, 0.0, yLow, plotWidth, plotHeight - yLow, "lower");
        }
    }
}

TEST (UndetectableBands, ClampToThePlot)
{
    const auto rootHz = 261.62558f;
    const auto root = static_cast<double> (rootHz);

    // Limits exactly at the span's ends leave just the 4 % margins shaded.
    const auto atSpanEnds = corvane::undetectableBands ({ root / 2.0, root * 2.0 }, rootHz, DisplayRange::twoOctaves,
                                                        plotWidth, plotHeight);
    ASSERT_TRUE (atSpanEnds.upper.has_value());
    ASSERT_TRUE (atSpanEnds.lower.has_value());
    expectBox (*atSpanEnds.upper, 0.0, 0.0, plotWidth, 20.0, "upper at span top");
    expectBox (*atSpanEnds.lower, 0.0, 480.0, plotWidth, 20.0, "lower at span bottom");

    // Everything visible is too low to detect: the lower band covers the whole plot.
    const auto allTooLow = corvane::undetectableBands ({ root * 8.0, root * 16.0 }, rootHz, DisplayRange::twoOctaves,
                                                       plotWidth, plotHeight);
    EXPECT_FALSE (allTooLow.upper.has_value());
    ASSERT_TRUE (allTooLow.lower.has_value());
    expectBox (*allTooLow.lower, 0.0, 0.0, plotWidth, plotHeight, "lower over everything");

    // Everything visible is too high to detect: the upper band covers the whole plot.
    const auto allTooHigh = corvane::undetectableBands ({ root / 16.0, root / 8.0 }, rootHz,
                                                        DisplayRange::oneFullOctave, plotWidth, plotHeight);
    ASSERT_TRUE (allTooHigh.upper.has_value());
    EXPECT_FALSE (allTooHigh.lower.has_value());
    expectBox (*allTooHigh.upper, 0.0, 0.0, plotWidth, plotHeight, "upper over everything");
}
