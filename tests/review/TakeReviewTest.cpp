// The review of a take without audio: summary figures, the picture's geometry and what a file's
// header tells, on rows and bytes made here.
#include "review/AudioFileHeader.h"
#include "review/CsvOutput.h"
#include "review/NonFiniteSamples.h"
#include "review/TakeLayout.h"
#include "review/TakeSummary.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace corvane;
using namespace corvane::review;

namespace
{
// Builds a row with a pitch, a nearest note and, by default, a loud enough level, which is what
// the summary needs to count it. The semitones above the root are passed separately and not
// checked against the MIDI note, so callers keep the two consistent.
FrameRow voiced (int midiNote, float cents, int semitonesAboveRoot, InputLevel level = InputLevel::loudEnough)
{
    FrameRow row;
    row.frequencyHz = 440.0f; // only its presence matters to the summary
    row.nearest = NearestNote { midiNote, cents, semitonesAboveRoot };
    row.level = level;
    return row;
}

// Sets nothing but the level, so the row keeps a default frequency and nearest note and stands for
// a frame without a pitch.
FrameRow unvoiced (InputLevel level = InputLevel::silent)
{
    FrameRow row;
    row.level = level;
    return row;
}
} // namespace

TEST (TakeSummary, PercentilesInterpolateLinearly)
{
    struct Case
    {
        std::vector<double> sorted;
        double p;
        double expected;
    };
    // The values must come in ascending order. The expected figures put a percentile at position p
    // / 100 x (n - 1): for 1, 2, 3, 4 at 25 that is 0.75, three quarters of the way from 1 to 2,
    // so 1.75. A single value answers for any percentage, and 0 and 100 give the two ends.
    const Case cases[] = {
        { { 5.0 }, 50.0, 5.0 },
        { { 5.0 }, 25.0, 5.0 },
        { { 1.0, 3.0 }, 50.0, 2.0 },
        { { 1.0, 2.0, 3.0, 4.0 }, 25.0, 1.75 },
        { { 1.0, 2.0, 3.0, 4.0 }, 75.0, 3.25 },
        { { 1.0, 2.0, 3.0, 4.0 }, 0.0, 1.0 },
        { { 1.0, 2.0, 3.0, 4.0 }, 100.0, 4.0 },
        { { -8.0, -8.0, 12.0, 12.0, 12.0 }, 50.0, 12.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (percentile (c.sorted, c.p), c.expected) << c.p;
}

TEST (TakeSummary, FiguresPerNoteOverTheFramesThatCount)
{
    // E4 held 12 cents sharp with one frame at the window's edge; D4 8 cents flat; frames
    // without a pitch, too quiet or without a nearest note count nowhere.
    std::vector<FrameRow> rows;
    for (const auto cents : { 12.0f, 12.0f, 14.0f, 15.0f })
        rows.push_back (voiced (64, cents, 4));
    for (const auto cents : { -8.0f, -6.0f, -10.0f })
        rows.push_back (voiced (62, cents, 2));
    rows.push_back (unvoiced());
    rows.push_back (voiced (60, 0.0f, 0, InputLevel::tooQuiet));
    auto noNearest = voiced (60, 0.0f, 0);
    noNearest.nearest.reset();
    rows.push_back (noNearest);

    const auto summary = summarise (rows);
    ASSERT_EQ (summary.size(), 3u) << "D4, E4, then the whole take";

    EXPECT_EQ (summary[0].midiNote, 62);
    EXPECT_EQ (summary[0].frames, 3);
    EXPECT_DOUBLE_EQ (summary[0].medianCents, -8.0);
    EXPECT_DOUBLE_EQ (summary[0].meanCents, -8.0);
    EXPECT_DOUBLE_EQ (summary[0].spreadCents, 2.0); // -7 minus -9
    EXPECT_DOUBLE_EQ (summary[0].inTunePercent, 100.0);

    EXPECT_EQ (summary[1].midiNote, 64);
    EXPECT_EQ (summary[1].semitonesAboveRoot, 4);
    EXPECT_DOUBLE_EQ (summary[1].medianCents, 13.0);
    EXPECT_DOUBLE_EQ (summary[1].meanCents, 13.25);
    EXPECT_DOUBLE_EQ (summary[1].inTunePercent, 75.0) << "15 cents is outside the window, as in the plug-in";

    EXPECT_FALSE (summary[2].midiNote.has_value());
    EXPECT_EQ (summary[2].frames, 7);

    std::ostringstream csv;
    writeSummaryRows (csv, "take, one.wav", summary, RowClock::ofFrames (48000.0),
                      corvane::NoteNaming { NoteSpelling::sharps }, Scale::minor);
    EXPECT_EQ (csv.str(), "\"take, one.wav\",D4,62,2,3,0.128,-8.00,-8.00,2.00,100.0\n"
                          "\"take, one.wav\",E4,64,3,4,0.171,13.00,13.25,2.25,75.0\n"
                          "\"take, one.wav\",all,,,7,0.299,12.00,4.14,20.00,85.7\n");
}

TEST (TakeSummary, ATakeWithoutPitchHasOnlyAnEmptyAllRow)
{
    const auto summary = summarise ({ unvoiced(), unvoiced (InputLevel::tooQuiet) });
    ASSERT_EQ (summary.size(), 1u);
    std::ostringstream csv;
    writeSummaryRows (csv, "quiet.wav", summary, RowClock::ofFrames (44100.0),
                      corvane::NoteNaming { NoteSpelling::flats }, Scale::major);
    EXPECT_EQ (csv.str(), "quiet.wav,all,,,0,0.000,,,,\n");
}

TEST (TakeLayout, PictureWidthAndAxisSteps)
{
    struct Case
    {
        double seconds;
        int width;
    };
    // The width is 100 pixels a second, rounded, and held between 900 and 16000. So 9.004 s gives
    // 900.4 and stays at 900, 9.006 s gives 901, and 600 s would need 60000 and is capped. A
    // negative length gets the minimum too.
    const Case cases[] = { { 0.0, 900 },   { 5.0, 900 },      { 8.99, 900 },    { 9.004, 900 }, { 9.006, 901 },
                           { 20.0, 2000 }, { 159.99, 15999 }, { 600.0, 16000 }, { -1.0, 900 } };
    for (const auto& c : cases)
        EXPECT_EQ (takePictureWidth (c.seconds), c.width) << c.seconds;

    // The expected steps fit a rule that argument x step must reach 80: 79 x 1 falls short, so 2
    // is taken, while 16 x 5 is exactly 80 and passes. For 0.1 even 600 gives just 60, so the
    // largest step is the fallback.
    EXPECT_EQ (takeAxisStep (100.0), 1.0);
    EXPECT_EQ (takeAxisStep (79.0), 2.0);
    EXPECT_EQ (takeAxisStep (16.0), 5.0);
    EXPECT_EQ (takeAxisStep (0.1), 600.0);
}

TEST (TakeLayout, TheSpanCoversEveryNoteSungAndAtLeastAnOctaveOnScaleSteps)
{
    struct Case
    {
        std::vector<int> steps; // nearest notes' semitones above the root
        Scale scale;
        StepSpan expected;
    };
    // A narrow span grows by one scale step above, then one below, until it covers 12 semitones.
    // From 0 to 4 in the chromatic scale the top goes to 5, the bottom to -1, and so on until -4
    // to 8. A take without notes is a case of its own: growing from 0 in major would end at -5 to
    // 7, not at 0 to 12.
    const Case cases[] = {
        { {}, Scale::major, { 0, 12 } },
        { { 4 }, Scale::major, { -1, 11 } }, // 5, 7, 9, 11 above and 2, 0, -1 below, in turn
        { { 0, 4 }, Scale::chromatic, { -4, 8 } },
        { { -5, 19 }, Scale::major, { -5, 19 } }, // already wider than an octave
        { { 0, 12 }, Scale::minorPentatonic, { 0, 12 } },
        { { 2 }, Scale::minorPentatonic, { -5, 7 } }, // 3, 5, 7 above; 0, -2, -5 below
    };
    for (const auto& c : cases)
    {
        // The leading row without a pitch must not affect the span; in the first case it is the
        // whole take.
        std::vector<FrameRow> rows { unvoiced() };
        for (const auto step : c.steps)
            rows.push_back (voiced (60 + step, 0.0f, step));
        const auto span = takeStepSpan (rows, c.scale);
        EXPECT_EQ (span.lowest, c.expected.lowest) << ::testing::PrintToString (c.steps);
        EXPECT_EQ (span.highest, c.expected.highest) << ::testing::PrintToString (c.steps);
        // Both ends must be notes of the scale, even though the growth starts from whatever was
        // sung.
        EXPECT_TRUE (isInScale (c.scale, span.lowest) && isInScale (c.scale, span.highest));
    }
}

namespace
{
// Makes the 44 header bytes and no samples. The data size is thus a mere claim, which lets a test
// promise more than a file holds.
std::vector<std::uint8_t> wavHeader (int formatTag, int channels, int bits, std::uint32_t dataBytes)
{
    std::vector<std::uint8_t> bytes;
    const auto text = [&] (const char* t) { bytes.insert (bytes.end(), t, t + 4); };
    const auto number = [&] (std::uint32_t value, int count)
    {
        // Lowest byte first, as WAV stores its numbers: 48000, which is 0xBB80, becomes 80 BB 00
        // 00 in four bytes.
        for (int i = 0; i < count; ++i)
            bytes.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
    };
    // Bytes per frame across the channels, 4 for 16-bit stereo. The division is in whole numbers,
    // so the 4-bit mono case gets 0.
    const auto blockAlign = static_cast<std::uint32_t> (channels * bits / 8);
    text ("RIFF");
    // The RIFF size leaves out the first 8 bytes, its own tag and size field, so the 44-byte
    // header contributes 36.
    number (36 + dataBytes, 4);
    text ("WAVE");
    text ("fmt ");
    number (16, 4);
    number (static_cast<std::uint32_t> (formatTag), 2);
    number (static_cast<std::uint32_t> (channels), 2);
    number (48000, 4);
    number (48000 * blockAlign, 4);
    number (blockAlign, 2);
    number (static_cast<std::uint32_t> (bits), 2);
    text ("data");
    number (dataBytes, 4);
    return bytes;
}
} // namespace

TEST (AudioFileHeader, NamesFormsTheDecodersCannotReadAndFindsTheSamples)
{
    struct Case
    {
        int formatTag, bits;
        const char* form; // empty: readable
    };
    // Tag 3 appears twice because the tag alone does not decide: 32-bit floating-point is
    // readable, 64-bit is not.
    const Case cases[] = {
        { 1, 16, "" },      { 3, 32, "" },     { 3, 64, "64-bit floating-point" },
        { 7, 8, "mu-law" }, { 6, 8, "A-law" }, { 2, 4, "ADPCM" },
    };
    for (const auto& c : cases)
    {
        const auto bytes = wavHeader (c.formatTag, 1, c.bits, 1000);
        const auto header = inspectAudioFileHeader (bytes.data(), bytes.size());
        if (*c.form == '\0')
        {
            EXPECT_TRUE (header.unreadableForm.empty()) << header.unreadableForm;
            EXPECT_EQ (header.sampleDataStart, 44);
            EXPECT_EQ (header.promisedDataBytes, 1000);
        }
        else
        {
            // A search rather than an exact match, so the wording around the name of the form may
            // change without breaking the test.
            EXPECT_NE (header.unreadableForm.find (c.form), std::string::npos) << header.unreadableForm;
            EXPECT_FALSE (header.sampleDataStart.has_value());
        }
    }

    // W64 opens with a 16-byte identifier and an 8-byte size, which puts its second identifier at
    // byte 24. The tags are in lower case, unlike those of WAV.
    std::vector<std::uint8_t> w64 (40, 0);
    std::copy_n ("riff", 4, w64.begin());
    std::copy_n ("wave", 4, w64.begin() + 24);
    EXPECT_NE (inspectAudioFileHeader (w64.data(), w64.size()).unreadableForm.find ("W64"), std::string::npos);
    // Ten bytes include the first tag but end before byte 24, so the form must not be named on
    // half the evidence.
    EXPECT_TRUE (inspectAudioFileHeader (w64.data(), 10).unreadableForm.empty()) << "too short to tell";
}

TEST (AudioFileHeader, ATruncatedFileHoldsTheFramesItHas)
{
    // Two channels of 16 bits make 4 bytes a frame, the divisor in the expectations below.
    const auto header = [] (std::uint32_t dataBytes)
    {
        const auto bytes = wavHeader (1, 2, 16, dataBytes);
        return inspectAudioFileHeader (bytes.data(), bytes.size());
    };
    // 6 s of 16-bit stereo at 48 kHz promised; 5000 bytes on disk.
    EXPECT_EQ (framesPresentIfTruncated (header (6 * 48000 * 4), 5000), (5000 - 44) / 4);
    // An empty result means nothing is missing, which differs from 0, a truncated file without a
    // single whole frame.
    EXPECT_EQ (framesPresentIfTruncated (header (400), 44 + 400), std::nullopt) << "whole";
    EXPECT_EQ (framesPresentIfTruncated (header (400), 44 + 401), std::nullopt) << "trailing chunks";
    // One byte short leaves 399 bytes, and the incomplete last frame is dropped: 399 / 4 gives 99.
    EXPECT_EQ (framesPresentIfTruncated (header (400), 44 + 399), 99);
    // The file ends inside its own header, where (20 - 44) / 4 would be negative; the answer must
    // stop at 0.
    EXPECT_EQ (framesPresentIfTruncated (header (400), 20), 0);
}

namespace
{
/** The 44 bytes of a 16-bit mono WAV header with the RIFF and data sizes given. */
std::vector<std::uint8_t> wavHeader (std::uint32_t riffSize, std::uint32_t dataSize)
{
    // The two sizes are written as given and not derived from each other, so a test can state
    // sizes that a finished file would not have.
    std::vector<std::uint8_t> bytes;
    const auto tag = [&] (const char* text) { bytes.insert (bytes.end(), text, text + 4); };
    const auto number = [&] (std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
    };
    tag ("RIFF");
    number (riffSize, 4);
    tag ("WAVE");
    tag ("fmt ");
    number (16, 4);
    number (1, 2);
    number (1, 2);
    number (48000, 4);
    // Bytes per second: 48000 frames of 2 bytes. It has to agree with the block size on the next
    // line.
    number (96000, 4);
    number (2, 2);
    number (16, 2);
    tag ("data");
    number (dataSize, 4);
    return bytes;
}
} // namespace

TEST (AudioFileHeader, PlaceholderSizesAreToldFromRealOnes)
{
    struct Case
    {
        std::uint32_t dataSize;
        bool placeholder;
    };
    // The last case sits two above a placeholder and must still pass as a real size, so specific
    // values are recognised and not simply large ones.
    const Case cases[] = { { 0, true },           { 0x7ffff000u, true }, { 0x7fffffffu, true },
                           { 0xffffffffu, true }, { 4000, false },       { 0x7ffff002u, false } };
    for (const auto& c : cases)
    {
        // The sum is unsigned and wraps for the largest size, 0xffffffff + 36 becoming 35. The
        // verdict therefore has to come from the data size.
        const auto bytes = wavHeader (36 + c.dataSize, c.dataSize);
        const auto header = inspectAudioFileHeader (bytes.data(), bytes.size());
        EXPECT_EQ (header.sizeIsPlaceholder, c.placeholder) << c.dataSize;
        // A placeholder size does not hide where the samples begin.
        EXPECT_EQ (header.sampleDataStart, 44);
    }
}

TEST (AudioFileHeader, SizesForTheWholeStreamSayWhatIsThere)
{
    // A stream of 44 + 1001 bytes: 500 whole frames of two bytes, the odd byte left over.
    const auto bytes = wavHeader (0, 0);
    const auto header = inspectAudioFileHeader (bytes.data(), bytes.size());
    // (1045 - 44) / 2 is 500.5, rounded down to whole frames.
    EXPECT_EQ (framesToEndOfStream (header, 44 + 1001), 500);

    auto patched = bytes;
    // Each patch carries its bytes and their offset in the file, so it can overwrite the header in
    // place; the other bytes must stay as they were for the comparison below.
    for (const auto& patch : sizesForWholeStream (header, 44 + 1001))
        std::copy (patch.bytes.begin(), patch.bytes.end(), patched.begin() + patch.offset);
    // The RIFF size, 1037, includes the odd byte at the end, while the data size of 1000 leaves it
    // out.
    EXPECT_EQ (patched, wavHeader (44 + 1001 - 8, 1000)) << "RIFF counts from byte 8, data holds the 500 frames";
    const auto reread = inspectAudioFileHeader (patched.data(), patched.size());
    EXPECT_FALSE (framesPresentIfTruncated (reread, 44 + 1001).has_value()) << "whole now";
}

TEST (AudioFileHeader, AHeaderWithoutAFormatIsNoAudioAtAll)
{
    // Cut off inside its format chunk, or text: nothing names an encoding.
    const auto cut = wavHeader (36, 0);
    // The format chunk's contents run from byte 20 to 35, so 30 bytes cut them short.
    EXPECT_EQ (inspectAudioFileHeader (cut.data(), 30).unreadableForm, "");
    // The text does begin with the RIFF tag, but its WAVE starts at byte 9 instead of 8, so it
    // must not pass for a header.
    const std::string text = "RIFF and WAVE are words in this text";
    EXPECT_EQ (inspectAudioFileHeader (reinterpret_cast<const std::uint8_t*> (text.data()), text.size()).unreadableForm,
               "");
}

TEST (NonFiniteSamples, AreSilencedAndCounted)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The smallest denormal is finite and must survive untouched, which separates this from
    // flushing tiny values to zero.
    std::vector<float> samples { 0.5f, nan, -0.25f, inf, -inf, 1.0f, std::numeric_limits<float>::denorm_min() };
    EXPECT_EQ (silenceNonFiniteSamples (samples.data(), static_cast<int> (samples.size())), 3);
    // A NaN left behind would fail this comparison, since NaN is not equal even to itself.
    EXPECT_EQ (samples,
               (std::vector<float> { 0.5f, 0.0f, -0.25f, 0.0f, 0.0f, 1.0f, std::numeric_limits<float>::denorm_min() }));
}
