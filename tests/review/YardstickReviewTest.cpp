#include "review/NoteEvents.h"
#include "review/StreamAnalyser.h"
#include "review/TakeLayout.h"
#include "theory/YardstickChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace corvane::review;

namespace
{
// Used both to make the tone and to analyse it; two different rates would shift the measured
// pitch.
constexpr double rate = 48000.0;

/** The note events of two seconds of a steady sine. */
std::vector<NoteEvent> notesOfTone (double hz, const AnalysisSettings& settings)
{
    std::vector<float> samples (static_cast<size_t> (2.0 * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            0.5f * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));

    StreamAnalyser analyser (settings, rate);
    const float* channel = samples.data();
    analyser.addBlock (&channel, 1, static_cast<int> (samples.size()));
    return findNoteEvents (analyser.track (FrequencySource::reviewTrack), settings);
}
} // namespace

TEST (YardstickReview, ATakeIsMeasuredAgainstTheReferencePitchTheTuningAndNamedAsWritten)
{
    const auto meantone = corvane::TuningChoice::builtIn (corvane::Temperament::quarterCommaMeantone);
    struct Case
    {
        const char* what;
        double toneHz;
        corvane::YardstickChoice yardstick;
        int rootNote;
        int expectedMidiNote;
        double expectedCents;
    };
    // At A4 = 440, a tone of 415 Hz lies 101.29 cents below A4, nearer to MIDI 68 than to 69,
    // which leaves -1.29. The meantone E is 503.42 cents below A4, where equal temperament has
    // 500, so measuring it against the wrong tuning would show as -3.42.
    const Case cases[] = {
        { "442 at 442", 442.0, { 442.0f, {} }, 60, 69, 0.0 },
        { "442 at 440", 442.0, {}, 60, 69, 7.85 },
        { "415 at 415", 415.0, { 415.0f, {} }, 60, 69, 0.0 },
        { "415 at 440 reads a semitone low", 415.0, {}, 60, 68, -1.29 },
        // Meantone from C with A at the fork: E lies a pure major third (386.31 c) above C, and
        // A three narrowed fifths (3 x 696.578 c) less an octave above it.
        { "meantone E at 440", 440.0 * std::exp2 ((386.3137 - 889.7353) / 1200.0), { 440.0f, meantone }, 60, 64, 0.0 },
    };
    for (const auto& c : cases)
    {
        AnalysisSettings settings;
        settings.rootNote = c.rootNote;
        // The chromatic scale includes MIDI 68, which is no step of C major and is expected in one
        // case.
        settings.scale = corvane::Scale::chromatic;
        settings.yardstick = c.yardstick.yardstick();
        const auto notes = notesOfTone (c.toneHz, settings);
        // A steady tone must give one unbroken note, and the lines below read entry 0.
        ASSERT_EQ (notes.size(), 1u) << c.what;
        EXPECT_EQ (notes[0].midiNote, c.expectedMidiNote) << c.what;
        EXPECT_NEAR (notes[0].figures.medianCents, c.expectedCents, 0.1) << c.what;
    }
}

TEST (YardstickReview, ThePictureTitleNamesTheYardstickWhereItIsNotTheDefault)
{
    AnalysisSettings settings;
    settings.rootNote = 62;
    // With the default yardstick the title mentions neither A4 nor a naming key.
    EXPECT_EQ (takePictureTitle ("take.wav", settings), "take.wav   root D4, Major, Equal Temperament");

    const auto werckmeister = corvane::TuningChoice::builtIn (corvane::Temperament::werckmeisterIII);
    settings.yardstick = corvane::YardstickChoice { 442.0f, werckmeister }.yardstick();
    settings.tuningName = werckmeister.describe();
    // The transposition of 2 changes the written names: root 62 is titled E4 instead of D4, while
    // the settings keep 62.
    settings.naming = { corvane::NoteSpelling::flats, 2, true };
    EXPECT_EQ (takePictureTitle ("take.wav", settings),
               "take.wav   root E4, Major, Werckmeister III from C, A4 = 442 Hz, names in Bb (+2)");
}
