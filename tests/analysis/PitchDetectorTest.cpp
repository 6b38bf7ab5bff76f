#include "analysis/PitchDetector.h"
#include "analysis/FrameMeasurements.h"

#include "ReferencePitchDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace corvane;

namespace
{
using Frame = std::vector<float>;

constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The accepted pitch range as the detector reports it, in float.
constexpr float lowestHz = 63.544f;
constexpr float highestHz = 1077.1647f;

Frame silence()
{
    return Frame (static_cast<size_t> (frameLength), 0.0f);
}

Frame sine (double hz, double sampleRate, double amplitude, double phase = 0.3)
{
    Frame frame (static_cast<size_t> (frameLength));
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] =
            static_cast<float> (amplitude * std::sin (twoPi * hz * static_cast<double> (i) / sampleRate + phase));
    return frame;
}

/** A fundamental with harmonics; amplitudes[k] belongs to harmonic k + 1. */
Frame harmonics (double hz, double sampleRate, const std::vector<double>& amplitudes, double phase = 0.0)
{
    Frame frame = silence();
    for (size_t i = 0; i < frame.size(); ++i)
    {
        double sum = 0.0;
        for (size_t k = 0; k < amplitudes.size(); ++k)
        {
            const auto harmonic = static_cast<double> (k + 1);
            sum += amplitudes[k] *
                   std::sin (twoPi * harmonic * hz * static_cast<double> (i) / sampleRate + harmonic * phase);
        }
        frame[i] = static_cast<float> (sum);
    }
    return frame;
}

/** A linear sweep from one frequency to another across the frame. */
Frame chirp (double fromHz, double toHz, double sampleRate, double amplitude)
{
    Frame frame = silence();
    const auto duration = frameLength / sampleRate;
    for (size_t i = 0; i < frame.size(); ++i)
    {
        const auto time = static_cast<double> (i) / sampleRate;
        const auto phase = twoPi * (fromHz * time + (toHz - fromHz) * time * time / (2.0 * duration));
        frame[i] = static_cast<float> (amplitude * std::sin (phase));
    }
    return frame;
}

/** An overdriven sine clipped at full scale: nearly a square wave. */
Frame clippedSquare (double hz, double sampleRate, double drive)
{
    Frame frame = sine (hz, sampleRate, drive);
    for (auto& sample : frame)
        sample = std::clamp (sample, -1.0f, 1.0f);
    return frame;
}

/** Draws from std::mt19937 directly: its sequence is fixed by the C++ standard, unlike those of the
    standard distributions, so every platform tests the same frames. */
class Random
{
public:
    explicit Random (std::uint32_t seed)
        : engine (seed)
    {
    }

    double uniform (double low, double high)
    {
        return low + (high - low) * static_cast<double> (engine()) / 4294967296.0;
    }

    Frame noise (double amplitude)
    {
        Frame frame = silence();
        for (auto& sample : frame)
            sample = static_cast<float> (uniform (-amplitude, amplitude));
        return frame;
    }

private:
    std::mt19937 engine;
};

std::uint32_t bitsOf (float value)
{
    return std::bit_cast<std::uint32_t> (value);
}

/** Every digit of a value, for messages about the last bit. */
std::string exactly (double value)
{
    std::ostringstream text;
    text << std::setprecision (17) << value;
    return text.str();
}

std::string describe (const std::optional<float>& pitch)
{
    return pitch.has_value() ? exactly (static_cast<double> (*pitch)) + " Hz" : std::string ("no pitch");
}

/** Sets the last two samples so that the frame's energy, summed in sample order, is exactly the
    target. The first of the two takes the bulk of what is missing, the second the last few units
    in the final place. Returns false when the target cannot be hit that way. */
bool tuneTailToEnergy (Frame& frame, double target)
{
    double head = 0.0;
    for (int i = 0; i < frameLength - 2; ++i)
        head +=
            static_cast<double> (frame[static_cast<size_t> (i)]) * static_cast<double> (frame[static_cast<size_t> (i)]);
    if (! (head < target))
        return false;

    const auto plus = [] (double sum, float sample)
    { return sum + static_cast<double> (sample) * static_cast<double> (sample); };

    // Non-negative floats order like their bit patterns, and sum + v * v never falls as v grows,
    // so both samples can be found by bisecting over bit patterns.
    const auto floatFromBits = [] (std::uint32_t bits) { return std::bit_cast<float> (bits); };
    const std::uint32_t largestFinite = std::bit_cast<std::uint32_t> (std::numeric_limits<float>::max());

    std::uint32_t low = 0, high = largestFinite; // largest a with head + a * a <= target
    while (low < high)
    {
        const auto middle = low + (high - low + 1) / 2;
        if (plus (head, floatFromBits (middle)) <= target)
            low = middle;
        else
            high = middle - 1;
    }
    const auto first = floatFromBits (low);
    const auto withFirst = plus (head, first);

    low = 0;
    high = largestFinite; // smallest b with withFirst + b * b >= target
    while (low < high)
    {
        const auto middle = low + (high - low) / 2;
        if (plus (withFirst, floatFromBits (middle)) >= target)
            high = middle;
        else
            low = middle + 1;
    }
    frame[static_cast<size_t> (frameLength - 2)] = first;
    frame[static_cast<size_t> (frameLength - 1)] = floatFromBits (low);
    return frameEnergy (frame.data()) == target;
}

const double commonRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
} // namespace

//==============================================================================
// The detector against its plain reference. The detector sums in index order so that its answer
// is a pure function of the frame and the rate, reproducible to the bit; any rewrite (a faster
// difference function, a different buffer layout) has to keep every answer to the last bit.

namespace
{
/** Two sample rates, one unit in the last place apart, that put sampleRate / lag either side of a
    point where the float result rounds to the next float. The answer is a float but the lag is a
    double, so most differences in the lag's last bits vanish in the rounding; at these rates a
    difference of a unit or two in the last place of the lag shows. The lag does not move with the
    rate, which only sets the searched range. */
std::pair<double, double> roundingEdgeRates (double sampleRate, double lag)
{
    const auto pitch = static_cast<float> (sampleRate / lag);
    const auto midpoint = (static_cast<double> (pitch) + static_cast<double> (std::nextafter (pitch, infinity))) / 2.0;
    auto below = midpoint * lag;
    while (below / lag >= midpoint)
        below = std::nextafter (below, 0.0);
    while (std::nextafter (below, std::numeric_limits<double>::infinity()) / lag < midpoint)
        below = std::nextafter (below, std::numeric_limits<double>::infinity());
    return { below, std::nextafter (below, std::numeric_limits<double>::infinity()) };
}

class PitchDetectorReference : public testing::Test
{
protected:
    PitchDetector detector;
    int pitched = 0;
    int unpitched = 0;
    int pitchedAboveC6 = 0;

    void expectSameAsReference (const Frame& frame, double rate, const std::string& label, int highestNote = 84)
    {
        const auto trace = reference::tracePitch (frame.data(), rate, highestNote);
        compare (frame, rate, trace.pitch, label, highestNote);
        if (trace.pitch.has_value())
        {
            ++pitched;
            if (*trace.pitch > highestHz)
                ++pitchedAboveC6;
            const auto [below, above] = roundingEdgeRates (rate, trace.lag);
            for (const auto edgeRate : { below, above })
                compare (frame, edgeRate, reference::detectPitch (frame.data(), edgeRate, highestNote),
                         label + " at the rounding edge " + exactly (edgeRate), highestNote);
        }
        else
        {
            ++unpitched;
        }
    }

    /** Frames of every kind around pitches drawn evenly in log frequency from a band, at each
        rate, a few rounds each. */
    void expectVariedFramesSameAsReference (const std::vector<double>& rates, std::uint32_t seed, int rounds,
                                            double lowestPitchHz, double highestPitchHz, int highestNote)
    {
        Random random (seed);
        for (const auto rate : rates)
        {
            for (int round = 0; round < rounds; ++round)
            {
                const auto hz = std::exp (random.uniform (std::log (lowestPitchHz), std::log (highestPitchHz)));
                const auto phase = random.uniform (0.0, twoPi);

                struct Case
                {
                    const char* kind;
                    Frame frame;
                };
                const Case cases[] = {
                    { "sine", sine (hz, rate, random.uniform (0.02, 1.0), phase) },
                    { "harmonics",
                      harmonics (hz, rate,
                                 { random.uniform (0.0, 1.0), random.uniform (0.0, 0.8), random.uniform (0.0, 0.5),
                                   random.uniform (0.0, 0.3), random.uniform (0.0, 0.2) },
                                 phase) },
                    { "noise", random.noise (random.uniform (0.01, 1.0)) },
                    { "sine in noise",
                      [&]
                      {
                          auto frame = sine (hz, rate, 0.4, phase);
                          const auto hiss = random.noise (0.1);
                          for (size_t i = 0; i < frame.size(); ++i)
                              frame[i] += hiss[i];
                          return frame;
                      }() },
                    { "chirp", chirp (hz, hz * random.uniform (0.7, 1.4), rate, 0.5) },
                    { "clipped square", clippedSquare (hz, rate, random.uniform (1.0, 20.0)) },
                    { "silence", silence() },
                    { "very quiet", sine (hz, rate, 0.001, phase) },
                    { "near the gate", sine (hz, rate, std::sqrt (0.3 / 1024.0) * random.uniform (0.98, 1.02), phase) },
                    // A period just past the largest lag: the descent runs into the end of the range.
                    { "long period", sine (rate / random.uniform (1000.0, 1100.0), rate, 0.5, phase) },
                };

                for (const auto& c : cases)
                    expectSameAsReference (c.frame, rate,
                                           std::string (c.kind) + " at " + exactly (hz) + " Hz, highest note " +
                                               std::to_string (highestNote),
                                           highestNote);
            }
        }
    }

private:
    void compare (const Frame& frame, double rate, const std::optional<float>& expected, const std::string& label,
                  int highestNote)
    {
        const auto actual = detector.detect (frame.data(), rate, highestNote);
        ASSERT_EQ (actual.has_value(), expected.has_value())
            << label << ", rate " << rate << ": " << describe (actual) << " vs " << describe (expected);
        if (expected.has_value())
        {
            EXPECT_EQ (bitsOf (*actual), bitsOf (*expected))
                << label << ", rate " << exactly (rate) << ": " << describe (actual) << " vs " << describe (expected);
        }
    }
};
} // namespace

TEST_F (PitchDetectorReference, MatchesTheReferenceBitForBitOnVariedFrames)
{
    // 1000 and 2000 Hz reach the smallest lags (at 1000 Hz the shortest lag is floored at 2), where
    // the lags at both ends of the searched range mean pitches outside the accepted one.
    expectVariedFramesSameAsReference (
        { 8000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 1000.0, 2000.0, 11025.0, 22050.0 }, 20240611u, 8, 40.0,
        1500.0, defaultHighestNote);

    // Both outcomes must be well represented, or the comparison proves little.
    EXPECT_GT (pitched, 150);
    EXPECT_GT (unpitched, 150);
}

TEST_F (PitchDetectorReference, MatchesTheReferenceBitForBitUpToC8)
{
    // Pitches up to past C8's limit, with the highest note raised: a tritone above C6, C7, G7
    // (what 8 kHz carries) and C8. At 8 kHz and 10399 Hz the higher notes are capped; at
    // 10400 Hz C8's search reaches exactly half the rate; at 2 kHz nothing above C6 fits.
    const std::vector<double> rates { 8000.0,  10399.0, 10400.0, 11025.0,  22050.0,
                                      44100.0, 48000.0, 96000.0, 192000.0, 2000.0 };
    std::uint32_t seed = 20250301u;
    for (const auto note : { 90, 96, 103, 108 })
        expectVariedFramesSameAsReference (rates, seed++, 4, 40.0, 6000.0, note);

    // Both outcomes, and pitches the default would never report, must be well represented.
    EXPECT_GT (pitched, 300);
    EXPECT_GT (unpitched, 300);
    EXPECT_GT (pitchedAboveC6, 100);
}

//==============================================================================

TEST (PitchDetector, LagRangeFollowsTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        int first;
        int last;
    };
    const Case cases[] = {
        { 44100.0, 34, 735 },    { 48000.0, 37, 800 },  { 88200.0, 68, 1024 },     { 96000.0, 74, 1024 },
        { 192000.0, 148, 1024 }, { 8000.0, 7, 133 },    { 22050.0, 17, 367 },      { 1300.0, 2, 21 },
        { 120.0, 2, 2 },         { 61440.0, 48, 1024 }, { 1331200.0, 1024, 1024 },
    };
    for (const auto& c : cases)
    {
        const auto range = PitchDetector::lagRange (c.sampleRate);
        EXPECT_EQ (range.first, c.first) << c.sampleRate;
        EXPECT_EQ (range.last, c.last) << c.sampleRate;
    }

    // No rate, or one so low or so high that no lag is left to search.
    const double empty[] = {
        0.0,   -0.0,      -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        100.0, 1331201.0, 1.0e12
    };
    for (const auto rate : empty)
    {
        const auto range = PitchDetector::lagRange (rate);
        EXPECT_GT (range.first, range.last) << rate;
    }
}

TEST (PitchDetector, LagRangeFollowsTheHighestNote)
{
    // The shortest lag is for 1300 Hz times the note's factor (2600 Hz at C7, 5200 Hz at C8),
    // after the cap; the longest does not change.
    struct Case
    {
        double sampleRate;
        int highestNote;
        int first;
        int last;
    };
    const Case cases[] = {
        { 44100.0, 96, 17, 735 },
        { 44100.0, 108, 9, 735 },
        { 48000.0, 96, 19, 800 },
        { 48000.0, 108, 10, 800 },
        { 48000.0, 90, 27, 800 },
        { 96000.0, 108, 19, 1024 },
        { 192000.0, 108, 37, 1024 },
        { 10400.0, 108, 2, 173 },
        { 11025.0, 108, 3, 183 },
        // Capped: 8 kHz carries G7, whose search reaches 3895.6 Hz; 1 kHz carries only C6.
        { 8000.0, 108, 3, 133 },
        { 8000.0, 103, 3, 133 },
        { 8000.0, 96, 4, 133 },
        { 1000.0, 108, 2, 16 },
        { 1000.0, 84, 2, 16 },
        // Outside the choices: the nearest end.
        { 48000.0, 127, 10, 800 },
        { 48000.0, 0, 37, 800 },
    };
    for (const auto& c : cases)
    {
        const auto range = PitchDetector::lagRange (c.sampleRate, c.highestNote);
        EXPECT_EQ (range.first, c.first) << c.sampleRate << ", note " << c.highestNote;
        EXPECT_EQ (range.last, c.last) << c.sampleRate << ", note " << c.highestNote;
    }
    EXPECT_GT (PitchDetector::lagRange (0.0, 108).first, PitchDetector::lagRange (0.0, 108).last);
}

TEST (PitchDetector, FindsSinesAcrossTheRangeAtEveryCommonRate)
{
    // Notes and in-between pitches, a few per octave, from C2 to C6.
    const double pitches[] = { 65.41, 73.0,   82.41, 98.0,  110.0,  123.47, 146.83, 174.61, 196.0,  220.0, 261.63,
                               311.0, 349.23, 415.3, 440.0, 523.25, 622.25, 698.46, 830.61, 1000.0, 1046.5 };
    const double phases[] = { 0.0, 1.3, 2.9, 4.4 };

    PitchDetector detector;
    for (const auto rate : commonRates)
    {
        for (const auto hz : pitches)
        {
            // At 88.2 kHz and above the longest searched lag is 1024 samples; a period needs a lag
            // on either side of it inside that for its dip to be refined.
            if (rate / hz > 1022.0)
                continue;

            for (const auto phase : phases)
            {
                const auto frame = sine (hz, rate, 0.5, phase);
                const auto found = detector.detect (frame.data(), rate);
                ASSERT_TRUE (found.has_value()) << hz << " Hz at " << rate;

                // Parabolic refinement puts the dip of a clean sine within about a hundredth of a
                // sample of the true period; the error is largest for the shortest periods, where
                // the dip is least like a parabola (about 0.012 of a sample for 1 kHz at 44.1 kHz).
                // Allowing 0.02 of a sample, expressed in hertz, keeps a margin for that while an
                // unrefined lag (off by up to half a sample) or a lag off by one fails by far. In
                // hertz this is under 0.002 Hz at C2 and about 0.5 Hz at C6 at 44.1 kHz.
                const auto toleranceHz = hz * hz * 0.02 / rate;
                EXPECT_NEAR (*found, hz, toleranceHz) << "phase " << phase << ", rate " << rate;
            }
        }
    }
}

TEST (PitchDetector, FindsTonesFromC6ToC8WithTheHighestNoteRaised)
{
    // The notes a violin, flute, piccolo or soprano reaches above C6, as sines and as tones with
    // a few harmonics. With C8 as the highest note each is found at its pitch; with the highest
    // note at the tone's own note it is found too, and with it a semitone lower it is not (the
    // default, C6, never reports them: nothing, or a pitch an octave or more lower).
    //
    // The parabola through three lags fits the dip less well the shorter the period: at 44.1 and
    // 48 kHz a period near C8 is 11 samples, and the estimate is off by up to 0.05 of a sample
    // (8 cents for B7 at 44.1 kHz, under 2 cents up to C7); at 96 kHz under 2 cents up to C8.
    // Allowing 0.06 of a sample keeps a margin, while an unrefined lag (up to half a sample off)
    // or an octave fails by far.
    const int notes[] = { 85, 86, 88, 89, 91, 93, 95, 96, 98, 100, 101, 103, 105, 107, 108 };
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

    PitchDetector detector;
    double worstCents = 0.0;
    for (const auto rate : rates)
    {
        for (const auto note : notes)
        {
            const auto hz = 440.0 * std::exp2 ((note - 69) / 12.0);
            const Frame frames[] = { sine (hz, rate, 0.5, 0.7), harmonics (hz, rate, { 0.6, 0.25, 0.1 }, 1.9) };
            for (const auto& frame : frames)
            {
                const auto label = std::to_string (note) + " at " + exactly (rate);
                for (const auto highestNote : { 108, note })
                {
                    const auto found = detector.detect (frame.data(), rate, highestNote);
                    ASSERT_TRUE (found.has_value()) << label << ", highest note " << highestNote;
                    const auto cents = 1200.0 * std::log2 (*found / hz);
                    worstCents = std::max (worstCents, std::fabs (cents));
                    const auto toleranceHz = hz * hz * 0.06 / rate;
                    EXPECT_NEAR (*found, hz, toleranceHz) << label << ", highest note " << highestNote;
                }

                const auto belowIt = detector.detect (frame.data(), rate, note - 1);
                EXPECT_FALSE (belowIt.has_value() && std::fabs (*belowIt - hz) < hz * 0.03)
                    << label << " reported with the highest note a semitone below it: " << describe (belowIt);
                const auto byDefault = detector.detect (frame.data(), rate);
                EXPECT_FALSE (byDefault.has_value() && *byDefault > highestHz) << label << ": " << describe (byDefault);
            }
        }
    }
    RecordProperty ("worst_cents_from_C6_to_C8", std::to_string (worstCents));
}

TEST (PitchDetector, ARaisedHighestNoteKeepsLowerTonesAtTheirPitch)
{
    // Raising the highest note lets the search look at shorter lags, where a tone rich in
    // harmonics could dip at a harmonic's period first. Tones below C6 shaped like a bowed string
    // (all harmonics, falling as 1/k), a clarinet (odd harmonics) and a voice (strong second and
    // third harmonics) are found at the same pitch, to the bit, with the highest note at C8 as at
    // C6.
    const std::vector<std::vector<double>> shapes {
        { 1.0, 0.5, 0.333, 0.25, 0.2, 0.167, 0.143, 0.125 },
        { 1.0, 0.0, 0.333, 0.0, 0.2, 0.0, 0.143 },
        { 0.5, 0.8, 0.6, 0.2, 0.1 },
    };
    const double pitches[] = { 82.41, 110.0, 196.0, 261.63, 440.0, 659.26, 880.0, 1046.5 };
    PitchDetector detector;
    int compared = 0;
    for (const auto rate : commonRates)
    {
        for (const auto hz : pitches)
        {
            if (rate / hz > 1022.0)
                continue;
            for (const auto& shape : shapes)
            {
                const auto frame = harmonics (hz, rate, shape, 0.4);
                const auto atC6 = detector.detect (frame.data(), rate);
                const auto atC8 = detector.detect (frame.data(), rate, 108);
                ASSERT_TRUE (atC6.has_value()) << hz << " Hz at " << rate;
                ASSERT_TRUE (atC8.has_value()) << hz << " Hz at " << rate;
                EXPECT_EQ (bitsOf (*atC8), bitsOf (*atC6)) << hz << " Hz at " << rate << ": " << describe (atC8);
                EXPECT_NEAR (*atC8, hz, hz * 0.01) << hz << " Hz at " << rate;
                ++compared;
            }
        }
    }
    EXPECT_GT (compared, 100);
}

TEST (PitchDetector, TakesTheFirstDipEvenWhenALaterOneIsDeeper)
{
    // A weak 200 Hz fundamental under a strong octave: the normalised difference first dips below
    // the threshold at the octave's period (120 samples) and dips deepest at the full period (240).
    // The detector answers the first, as YIN's absolute threshold does, not the deepest.
    const auto rate = 48000.0;
    const auto frame = harmonics (200.0, rate, { 0.1, 0.8 }, 0.2);

    const auto trace = reference::tracePitch (frame.data(), rate);
    ASSERT_TRUE (trace.firstDip.has_value());
    ASSERT_LT (trace.normalisedDifference[240], trace.normalisedDifference[static_cast<size_t> (trace.dip)]);

    PitchDetector detector;
    const auto found = detector.detect (frame.data(), rate);
    ASSERT_TRUE (found.has_value());
    EXPECT_NEAR (*found, 400.0f, 4.0f);
}

TEST (PitchDetector, ADipExactlyAtTheThresholdDoesNotCount)
{
    // Alternating samples of +-1/16 with four samples changed (two to -7/16 and two to 9/16 of
    // their sign, far enough apart not to meet within the searched lags) make every odd-lag
    // difference exactly 18 and every even-lag one exactly 2. The normalised difference at every
    // even lag t is then 2t / 10t, which rounds to the same double as the threshold 0.2, and every
    // odd one is far above it: no lag is below the threshold. Lowering one changed sample a little
    // brings the even lags just under it and the period of about two samples is found. A detector
    // testing <= where < belongs reports a pitch for the first frame.
    const auto rate = 2000.0; // the shortest lag is 2, which here means about 1055 Hz
    Frame frame = silence();
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = (i % 2 == 0 ? 1.0f : -1.0f) / 16.0f;
    const auto setMagnitude = [&frame] (size_t i, float magnitude)
    { frame[i] = (i % 2 == 0 ? 1.0f : -1.0f) * magnitude; };
    setMagnitude (200, -7.0f / 16.0f);
    setMagnitude (400, -7.0f / 16.0f);
    setMagnitude (600, 9.0f / 16.0f);
    setMagnitude (800, 9.0f / 16.0f);

    const auto atThreshold = reference::tracePitch (frame.data(), rate);
    ASSERT_EQ (atThreshold.minLag, 2);
    ASSERT_EQ (atThreshold.normalisedDifference[2], 0.2);
    ASSERT_EQ (*std::min_element (atThreshold.normalisedDifference.begin() + 2, atThreshold.normalisedDifference.end()),
               0.2);

    PitchDetector detector;
    const auto found = detector.detect (frame.data(), rate);
    EXPECT_FALSE (found.has_value()) << describe (found);

    setMagnitude (800, 17.0f / 32.0f);
    const auto justBelow = detector.detect (frame.data(), rate);
    ASSERT_TRUE (justBelow.has_value());
    EXPECT_NEAR (*justBelow, 1054.9f, 0.1f);
}

TEST (PitchDetector, RejectsPitchesOutsideTheSearchedAndAcceptedRanges)
{
    struct Case
    {
        double hz;
        double sampleRate;
        bool dips; // whether the normalised difference has a dip in the searched lags
        bool found;
        const char* why;
        int highestNote = defaultHighestNote;
    };
    const Case cases[] = {
        { 50.0, 48000.0, false, false, "period of 960 beyond the longest lag of 800" },
        { 100.0, 192000.0, false, false, "period of 1920 beyond the largest lag of 1024" },
        { 1200.0, 48000.0, true, false, "dips at lag 40, above the accepted range" },
        { 63.5, 44100.0, true, false, "just below the lowest accepted pitch" },
        { 63.6, 44100.0, true, true, "just above the lowest accepted pitch" },
        { 63.5, 48000.0, true, false, "just below the lowest accepted pitch" },
        { 63.6, 48000.0, true, true, "just above the lowest accepted pitch" },
        // A sine near 1 kHz is estimated up to 0.3 Hz sharp (see the accuracy test), so these keep
        // well clear of that either side of the highest accepted pitch.
        { 1076.5, 44100.0, true, true, "just below the highest accepted pitch" },
        { 1077.8, 44100.0, true, false, "just above the highest accepted pitch" },
        { 1076.5, 48000.0, true, true, "just below the highest accepted pitch" },
        { 1077.8, 48000.0, true, false, "just above the highest accepted pitch" },
        // Where the largest lag is capped, a period a little longer than it makes a dip that is
        // still falling at the edge; its bottom lies beyond the window, so nothing is reported
        // rather than the edge's own pitch.
        { 80.0, 88200.0, true, false, "dip still falling at lag 1024 (would read 86.13 Hz)" },
        { 93.0, 96000.0, true, false, "dip still falling at lag 1024 (would read 93.75 Hz)" },
        { 180.0, 192000.0, true, false, "dip still falling at lag 1024 (would read 187.5 Hz)" },
        { 100.0, 96000.0, true, true, "period of 960 inside the window" },
        // With the highest note raised, its accepted limit, half a semitone above it, takes C6's
        // place. A sine near 2 kHz is estimated up to about 2 Hz off, hence the margins; near
        // 4 kHz the estimate is that close only at 96 kHz and above (at 48 kHz a period is about
        // 11 samples, and the estimate runs up to 17 Hz sharp: see the next test).
        { 2148.0, 48000.0, true, true, "just below C7's accepted limit", 96 },
        { 2162.0, 48000.0, true, false, "just above C7's accepted limit", 96 },
        { 2148.0, 44100.0, true, true, "just below C7's accepted limit", 96 },
        { 2162.0, 44100.0, true, false, "just above C7's accepted limit", 96 },
        { 4290.0, 96000.0, true, true, "just below C8's accepted limit", 108 },
        { 4330.0, 96000.0, true, false, "just above C8's accepted limit", 108 },
        { 4295.0, 192000.0, true, true, "just below C8's accepted limit", 108 },
        { 4325.0, 192000.0, true, false, "just above C8's accepted limit", 108 },
        { 1200.0, 48000.0, true, true, "above C6 but below C7's limit", 96 },
        { 2600.0, 48000.0, true, false, "dips at lag 18.5, above C7's limit; found with C8", 96 },
        { 2600.0, 48000.0, true, true, "dips at lag 18.5, above C7's limit; found with C8", 108 },
    };

    PitchDetector detector;
    for (const auto& c : cases)
    {
        const auto frame = sine (c.hz, c.sampleRate, 0.5);
        EXPECT_EQ (reference::tracePitch (frame.data(), c.sampleRate, c.highestNote).firstDip.has_value(), c.dips)
            << c.hz << " Hz at " << c.sampleRate << ": " << c.why;
        const auto found = detector.detect (frame.data(), c.sampleRate, c.highestNote);
        EXPECT_EQ (found.has_value(), c.found)
            << c.hz << " Hz at " << c.sampleRate << ": " << c.why << ", got " << describe (found);
        if (found.has_value())
        {
            EXPECT_NEAR (*found, c.hz, c.hz * c.hz * 0.02 / c.sampleRate);
        }
    }
}

TEST (PitchDetector, AcceptsExactlyTheBoundsOfTheRange)
{
    // The lag a frame dips at depends on the sample rate only through the searched lag range, so
    // nudging the rate by a few units in the last place moves sampleRate / lag across a bound while
    // the lag stays put. For some frames a rate exists that puts the pitch exactly on the bound; the
    // bound is accepted and the next rate outwards is not.
    struct Case
    {
        double hz;
        double sampleRate;
        double bound;
        bool upper;
        int highestNote = defaultHighestNote;
    };
    const Case cases[] = {
        { 63.6, 44100.0, 63.544, false },         { 1077.0, 48000.0, 1077.1647, true },
        { 2153.0, 48000.0, 2154.3294, true, 96 }, { 4305.0, 96000.0, 4308.6588, true, 108 },
        { 63.6, 44100.0, 63.544, false, 108 },
    };

    PitchDetector detector;
    for (const auto& c : cases)
    {
        const auto inward = c.upper ? 0.0 : std::numeric_limits<double>::infinity();
        const auto outward = c.upper ? std::numeric_limits<double>::infinity() : 0.0;

        // Tries phases until the quotient can land on the bound itself rather than one unit
        // in the last place inside it.
        Frame frame;
        double lag = 0.0, onBound = 0.0;
        for (int attempt = 0; attempt < 64 && ! (lag > 0.0 && onBound / lag == c.bound); ++attempt)
        {
            frame = sine (c.hz, c.sampleRate, 0.5, 0.1 * attempt);
            lag = reference::tracePitch (frame.data(), c.sampleRate, c.highestNote).lag;
            const auto inside = [&] (double rate) { return c.upper ? rate / lag <= c.bound : rate / lag >= c.bound; };
            onBound = c.bound * lag;
            while (! inside (onBound))
                onBound = std::nextafter (onBound, inward);
            while (inside (std::nextafter (onBound, outward)))
                onBound = std::nextafter (onBound, outward);
        }
        ASSERT_EQ (onBound / lag, c.bound) << "no rate puts the pitch exactly on the bound";
        const auto beyondBound = std::nextafter (onBound, outward);

        ASSERT_EQ (reference::tracePitch (frame.data(), onBound, c.highestNote).lag, lag);
        ASSERT_EQ (reference::tracePitch (frame.data(), beyondBound, c.highestNote).lag, lag);

        const auto atBound = detector.detect (frame.data(), onBound, c.highestNote);
        ASSERT_TRUE (atBound.has_value()) << "pitch exactly on the bound " << exactly (c.bound);
        EXPECT_EQ (bitsOf (*atBound), bitsOf (static_cast<float> (c.bound)));

        const auto beyond = detector.detect (frame.data(), beyondBound, c.highestNote);
        EXPECT_FALSE (beyond.has_value()) << "pitch " << exactly (beyondBound / lag) << " Hz lies beyond the bound "
                                          << exactly (c.bound) << ", got " << describe (beyond);
    }
}

TEST (PitchDetector, FindsNothingWithoutAUsableSampleRate)
{
    const auto frame = sine (440.0, 48000.0, 0.5);
    const double rates[] = { 0.0,
                             -0.0,
                             -48000.0,
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min(),
                             100.0 };

    PitchDetector detector;
    ASSERT_TRUE (detector.detect (frame.data(), 48000.0).has_value());
    for (const auto rate : rates)
        EXPECT_FALSE (detector.detect (frame.data(), rate).has_value()) << rate;
}

TEST (PitchDetector, AnalysesOnlyFramesLoudEnough)
{
    // Scaling a frame by a power of two scales every difference by the same power of four exactly,
    // so the normalised difference does not change by a single bit: a quiet sine dips exactly as
    // its louder copy does, and only the energy gate stands between it and a pitch.
    struct Case
    {
        double amplitude;
        InputLevel level;
        float scaleToLoud; // a power of two that makes the frame loud enough
    };
    const Case cases[] = {
        { 0.5, InputLevel::loudEnough, 1.0f },
        { 0.01, InputLevel::tooQuiet, 64.0f },
        { 1.0e-6, InputLevel::tooQuiet, 1048576.0f },
    };

    PitchDetector detector;
    for (const auto& c : cases)
    {
        const auto frame = sine (440.0, 48000.0, c.amplitude);
        EXPECT_EQ (inputLevelOf (frameEnergy (frame.data())), c.level) << c.amplitude;

        auto loud = frame;
        for (auto& sample : loud)
            sample *= c.scaleToLoud;
        const auto loudPitch = detector.detect (loud.data(), 48000.0);
        ASSERT_TRUE (loudPitch.has_value()) << c.amplitude;
        EXPECT_NEAR (*loudPitch, 440.0f, 0.1f);

        const auto found = detector.detect (frame.data(), 48000.0);
        if (c.level == InputLevel::loudEnough)
        {
            ASSERT_TRUE (found.has_value()) << c.amplitude;
            EXPECT_EQ (bitsOf (*found), bitsOf (*loudPitch));
        }
        else
        {
            EXPECT_FALSE (found.has_value()) << c.amplitude << ": " << describe (found);
        }
    }
}

TEST (PitchDetector, EnergyGateLetsThroughAFrameExactlyAtIt)
{
    // A 440 Hz sine with about the gate's energy, its last two samples set to bring the energy to
    // exactly 0.3, and a copy with the last sample one float smaller, whose energy is just below.
    // At 48 kHz the longest lag is 800, so those two samples never enter the difference function
    // and the period is equally clear in both frames.
    const auto rate = 48000.0;
    auto atGate = sine (440.0, rate, 0.017);
    ASSERT_TRUE (tuneTailToEnergy (atGate, 0.3));

    auto belowGate = atGate;
    auto& last = belowGate[static_cast<size_t> (frameLength - 1)];
    last = std::nextafter (last, 0.0f);
    ASSERT_LT (frameEnergy (belowGate.data()), 0.3);

    EXPECT_EQ (inputLevelOf (frameEnergy (atGate.data())), InputLevel::loudEnough);
    EXPECT_EQ (inputLevelOf (frameEnergy (belowGate.data())), InputLevel::tooQuiet);

    PitchDetector detector;
    const auto found = detector.detect (atGate.data(), rate);
    ASSERT_TRUE (found.has_value());
    EXPECT_NEAR (*found, 440.0f, 0.1f);
    EXPECT_FALSE (detector.detect (belowGate.data(), rate).has_value());
}

TEST (PitchDetector, FindsNoPeriodInAConstantFrame)
{
    // Every difference is zero, so the running sum is zero and the normalised difference stays at 1.
    // At 2 kHz the shortest lag of 2 would mean 1000 Hz, well inside the accepted range, so a
    // detector that let 0 / 0 read as a dip would report it.
    const double rates[] = { 2000.0, 8000.0, 48000.0, 192000.0 };
    const float levels[] = { 0.5f, -1.0f, 0.0125f };

    PitchDetector detector;
    for (const auto level : levels)
    {
        const Frame frame (static_cast<size_t> (frameLength), level);
        EXPECT_EQ (inputLevelOf (frameEnergy (frame.data())), InputLevel::loudEnough) << level;
        for (const auto rate : rates)
            EXPECT_FALSE (detector.detect (frame.data(), rate).has_value()) << level << " at " << rate;
    }
}

TEST (PitchDetector, FindsNothingInFramesWithNonFiniteSamples)
{
    // The sine alone has a clear pitch. Samples from 1824 on lie beyond the difference function at
    // 48 kHz (1023 + 800), so a bad sample there can only be caught by checking the energy.
    const auto rate = 48000.0;
    const auto clean = sine (440.0, rate, 0.5);
    PitchDetector detector;
    ASSERT_TRUE (detector.detect (clean.data(), rate).has_value());

    const float badValues[] = { notANumber, infinity, -infinity };
    const int positions[] = { 0, 1, 511, 1023, 1024, 1500, 1823, 1824, 2000, 2047 };
    for (const auto bad : badValues)
    {
        for (const auto position : positions)
        {
            auto frame = clean;
            frame[static_cast<size_t> (position)] = bad;
            EXPECT_FALSE (detector.detect (frame.data(), rate).has_value()) << bad << " at " << position;
            EXPECT_FALSE (detector.detect (frame.data(), 192000.0).has_value()) << bad << " at " << position;
        }
    }

    Frame allNaN (static_cast<size_t> (frameLength), notANumber);
    EXPECT_FALSE (detector.detect (allNaN.data(), rate).has_value());
}

TEST (PitchDetector, NeverReportsAPitchOutsideTheAcceptedRange)
{
    Random random (77u);
    const auto smallestNormal = std::numeric_limits<float>::min();
    const auto denormal = std::numeric_limits<float>::denorm_min();

    std::vector<Frame> frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back (random.noise (1.0));

    Frame denormals = silence();
    for (size_t i = 0; i < denormals.size(); ++i)
        denormals[i] = static_cast<float> (random.uniform (-1.0, 1.0)) * smallestNormal * 0.5f;
    frames.push_back (denormals);
    frames.push_back (Frame (static_cast<size_t> (frameLength), denormal));

    // Pitches near and beyond both ends of the accepted range, clean but laced with denormals,
    // clipped, and in noise. Each frame is also read at the other rates, which moves its pitch
    // by the ratio of the rates, so between them they dip at lags all over the searched range.
    // The last few lie near and beyond the accepted limits of C7 and C8.
    for (const double hz :
         { 55.0, 62.0, 63.3, 1080.0, 1150.0, 1290.0, 440.0, 2150.0, 2200.0, 2600.0, 4300.0, 4400.0, 5300.0 })
    {
        auto laced = sine (hz, 48000.0, 1.0);
        for (size_t i = 0; i < laced.size(); i += 3)
            laced[i] = denormal;
        frames.push_back (laced);
        frames.push_back (clippedSquare (hz, 44100.0, 50.0));
        auto noisy = sine (hz, 44100.0, 0.7);
        const auto hiss = random.noise (0.3);
        for (size_t i = 0; i < noisy.size(); ++i)
            noisy[i] += hiss[i];
        frames.push_back (noisy);
    }

    Frame nyquist = silence();
    for (size_t i = 0; i < nyquist.size(); ++i)
        nyquist[i] = i % 2 == 0 ? 1.0f : -1.0f;
    frames.push_back (nyquist);

    const double rates[] = { 8000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 2000.0, 10400.0 };
    PitchDetector detector;
    for (size_t f = 0; f < frames.size(); ++f)
    {
        for (const auto rate : rates)
        {
            const auto found = detector.detect (frames[f].data(), rate);
            if (found.has_value())
            {
                EXPECT_GE (*found, lowestHz) << "frame " << f << " at " << rate;
                EXPECT_LE (*found, highestHz) << "frame " << f << " at " << rate;
            }

            // With a higher note, its own limit, half a semitone above the note the rate carries
            // (G7 at 8 kHz, C6 at 2 kHz).
            for (const auto note : { 96, 108 })
            {
                const auto carried = reference::tracePitch (frames[f].data(), rate, note).highestNote;
                const auto limit = static_cast<float> (1077.1647 * std::exp2 ((carried - 84) / 12.0));
                const auto raised = detector.detect (frames[f].data(), rate, note);
                if (raised.has_value())
                {
                    EXPECT_GE (*raised, lowestHz) << "frame " << f << " at " << rate << ", note " << note;
                    EXPECT_LE (*raised, limit) << "frame " << f << " at " << rate << ", note " << note;
                }
            }
        }
    }
}

TEST (PitchDetector, KeepsNoStateBetweenFrames)
{
    // The analysis thread refills one frame buffer and hands the detector the same pointer every
    // time. Fed that way with a sequence that alternates long and short lag ranges, so each call
    // finds its working buffers full of the previous frame's values, one detector must answer
    // exactly as a fresh detector does, and the same frame twice in a row must get the same answer.
    Random random (5u);
    struct Call
    {
        Frame frame;
        double sampleRate;
        int highestNote = defaultHighestNote;
    };
    const Call calls[] = {
        { sine (100.0, 96000.0, 0.5), 96000.0 },
        { sine (440.0, 8000.0, 0.5), 8000.0 },
        { harmonics (150.0, 192000.0, { 0.3, 1.0, 0.5 }), 192000.0 },
        { sine (440.0, 8000.0, 0.5), 8000.0 },
        { random.noise (1.0), 48000.0 },
        { sine (1000.0, 44100.0, 0.5), 44100.0 },
        { silence(), 48000.0 },
        { sine (1000.0, 44100.0, 0.5), 44100.0 },
        { sine (220.0, 44100.0, 0.5), 44100.0 },
        { sine (100.0, 96000.0, 0.5), 96000.0 },
        { sine (96000.0 / 1023.0, 96000.0, 0.5), 96000.0 },
        { harmonics (192000.0 / 1023.0, 192000.0, { 1.0, 0.5 }), 192000.0 },
        // The highest note changes from call to call as well, and with it the shortest lag.
        { sine (3000.0, 48000.0, 0.5), 48000.0, 108 },
        { sine (3000.0, 48000.0, 0.5), 48000.0 },
        { sine (2000.0, 44100.0, 0.5), 44100.0, 96 },
        { sine (440.0, 8000.0, 0.5), 8000.0, 108 },
        { sine (3000.0, 48000.0, 0.5), 48000.0, 108 },
    };

    std::vector<std::optional<float>> fromFreshDetectors;
    for (const auto& call : calls)
        fromFreshDetectors.push_back (PitchDetector().detect (call.frame.data(), call.sampleRate, call.highestNote));

    PitchDetector shared;
    Frame buffer = silence();
    for (size_t i = 0; i < std::size (calls); ++i)
    {
        const auto& call = calls[i];
        const auto& expected = fromFreshDetectors[i];
        std::copy (call.frame.begin(), call.frame.end(), buffer.begin());
        const auto first = shared.detect (buffer.data(), call.sampleRate, call.highestNote);
        const auto again = shared.detect (buffer.data(), call.sampleRate, call.highestNote);

        ASSERT_EQ (first.has_value(), expected.has_value()) << "call " << i;
        ASSERT_EQ (again.has_value(), expected.has_value()) << "call " << i;
        if (expected.has_value())
        {
            EXPECT_EQ (bitsOf (*first), bitsOf (*expected)) << "call " << i;
            EXPECT_EQ (bitsOf (*again), bitsOf (*expected)) << "call " << i;
        }
    }
}

//==============================================================================

TEST (FrameMeasurements, SilentFrameMeasuresZero)
{
    const auto frame = silence();
    const auto level = measureLevel (frame.data());
    EXPECT_EQ (level.peak, 0.0f);
    EXPECT_EQ (level.rms, 0.0f);
    EXPECT_EQ (frameEnergy (frame.data()), 0.0);
    EXPECT_EQ (inputLevelOf (frameEnergy (frame.data())), InputLevel::silent);
}

TEST (FrameMeasurements, FullScaleSquareInTheNewestQuarterMeasuresOne)
{
    auto frame = silence();
    for (int i = frameLength - levelSpanLength; i < frameLength; ++i)
        frame[static_cast<size_t> (i)] = (i / 8) % 2 == 0 ? 1.0f : -1.0f;

    const auto level = measureLevel (frame.data());
    EXPECT_EQ (level.peak, 1.0f);
    EXPECT_EQ (level.rms, 1.0f);
    EXPECT_EQ (frameEnergy (frame.data()), 512.0);
}

TEST (FrameMeasurements, OnlyTheNewestQuarterIsMeasured)
{
    // A quiet tail under loud older samples: the meters must follow the tail alone.
    Random random (3u);
    auto tail = random.noise (0.25);
    const auto tailStart = static_cast<size_t> (frameLength - levelSpanLength);

    float expectedPeak = 0.0f;
    double sumOfSquares = 0.0;
    for (size_t i = tailStart; i < tail.size(); ++i)
    {
        expectedPeak = std::max (expectedPeak, std::fabs (tail[i]));
        sumOfSquares += static_cast<double> (tail[i]) * static_cast<double> (tail[i]);
    }
    const auto expectedRms = static_cast<float> (std::sqrt (sumOfSquares / levelSpanLength));

    auto loudHead = tail;
    for (size_t i = 0; i < tailStart; ++i)
        loudHead[i] = i % 2 == 0 ? 1.0f : -1.0f;

    for (const auto* frame : { &tail, &loudHead })
    {
        const auto level = measureLevel (frame->data());
        EXPECT_EQ (level.peak, expectedPeak);
        EXPECT_EQ (bitsOf (level.rms), bitsOf (expectedRms));
    }

    // A single spike either side of the span's first sample, and at its last, and negative.
    struct Case
    {
        int position;
        float value;
        float peak;
    };
    const Case cases[] = {
        { 1535, 1.0f, 0.0f },
        { 0, -1.0f, 0.0f },
        { 1536, 0.75f, 0.75f },
        { 2047, -0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        auto frame = silence();
        frame[static_cast<size_t> (c.position)] = c.value;
        const auto level = measureLevel (frame.data());
        EXPECT_EQ (level.peak, c.peak) << c.position;
        EXPECT_EQ (level.rms, static_cast<float> (std::sqrt (static_cast<double> (c.peak * c.peak) / 512.0)))
            << c.position;
    }
}

TEST (FrameMeasurements, EnergySumsEverySampleInOrder)
{
    // Samples spread over many orders of magnitude make the rounded sum depend on the order of
    // addition, so only a sum over all samples, oldest first, matches bit for bit.
    Random random (11u);
    Frame frame = silence();
    for (auto& sample : frame)
        sample = static_cast<float> (random.uniform (-1.0, 1.0) * std::pow (10.0, random.uniform (-6.0, 2.0)));

    double forwards = 0.0;
    for (const auto sample : frame)
        forwards += static_cast<double> (sample) * static_cast<double> (sample);
    double backwards = 0.0;
    for (auto i = frame.rbegin(); i != frame.rend(); ++i)
        backwards += static_cast<double> (*i) * static_cast<double> (*i);
    ASSERT_NE (forwards, backwards);

    EXPECT_EQ (frameEnergy (frame.data()), forwards);

    // The oldest and newest samples both count.
    auto ends = silence();
    ends.front() = 0.5f;
    ends.back() = 0.25f;
    EXPECT_EQ (frameEnergy (ends.data()), 0.3125);
}

TEST (FrameMeasurements, InputLevelEdges)
{
    struct Case
    {
        double energy;
        InputLevel level;
    };
    const Case cases[] = {
        { -1.0, InputLevel::silent },       { 0.0, InputLevel::silent },
        { -0.0, InputLevel::silent },       { std::numeric_limits<double>::denorm_min(), InputLevel::tooQuiet },
        { 1.0e-12, InputLevel::tooQuiet },  { std::nextafter (0.3, 0.0), InputLevel::tooQuiet },
        { 0.3, InputLevel::loudEnough },    { std::nextafter (0.3, 1.0), InputLevel::loudEnough },
        { 2048.0, InputLevel::loudEnough }, { std::numeric_limits<double>::infinity(), InputLevel::loudEnough },
    };
    for (const auto& c : cases)
        EXPECT_EQ (inputLevelOf (c.energy), c.level) << c.energy;
}
