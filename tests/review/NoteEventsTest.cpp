// The notes of a take as played: phrases synthesised here, with every pitch, slide, vibrato and
// rest planted, go through the plug-in's analysis chain and are cut into notes.
#include "review/NoteEvents.h"
#include "review/CsvOutput.h"
#include "review/StreamAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

using namespace corvane;
using namespace corvane::review;

namespace
{
constexpr double rate = 48000.0;

/** One stretch of a phrase: a note held (midiNote 0 is a rest) with its planted deviation, and
    how it is played. */
struct Played
{
    int midiNote = 0;
    double cents = 0.0;
    double seconds = 0.0;
    double slideFromCents = 0.0; // starts this far from its pitch and bends onto it in slideSeconds
    double slideSeconds = 0.12;
    double vibratoCents = 0.0; // extent either way
    double vibratoHz = 5.5;
    double level = 1.0;         // the note's amplitude, as a share of the timbre's
    double tremoloShare = 0.0;  // the amplitude wavers this share either way...
    double tremoloHz = 6.0;     // ...this many times a second, as a bow's pressure does
    double fadeSeconds = 0.0;   // the last this many seconds fade linearly to silence
    double attackSeconds = 0.0; // the first this many seconds rise linearly from silence
};

Played rest (double seconds)
{
    return { 0, 0.0, seconds };
}

/** A note's pitch, in cents above MIDI note 0, a time into it. */
double centsAt (const Played& note, double t)
{
    auto cents = note.midiNote * 100.0 + note.cents;
    if (note.slideFromCents != 0.0 && t < note.slideSeconds)
        cents += note.slideFromCents * (1.0 - t / note.slideSeconds);
    return cents + note.vibratoCents * std::sin (2.0 * std::numbers::pi * note.vibratoHz * t);
}

/** A note's amplitude, a time into it. */
double amplitudeAt (const Played& note, double t)
{
    auto amplitude = note.level * (1.0 + note.tremoloShare * std::sin (2.0 * std::numbers::pi * note.tremoloHz * t));
    if (note.fadeSeconds > 0.0)
        amplitude *= std::clamp ((note.seconds - t) / note.fadeSeconds, 0.0, 1.0);
    if (note.attackSeconds > 0.0)
        amplitude *= std::clamp (t / note.attackSeconds, 0.0, 1.0);
    return amplitude;
}

/** The amplitudes of a tone's harmonics, the fundamental first. */
using Timbre = std::vector<double>;

/** A sawtooth-like voice: a fundamental and two overtones. */
const Timbre plainVoice { 0.3, 0.12, 0.06 };

/** The phrase in a timbre, phase-continuous from note to note so that legato steps have no
    click between them. */
std::vector<float> synthesise (const std::vector<Played>& phrase, const Timbre& timbre = plainVoice)
{
    std::vector<float> samples;
    double phase = 0.0;
    for (const auto& note : phrase)
    {
        const auto count = static_cast<int> (note.seconds * rate);
        for (int i = 0; i < count; ++i)
        {
            if (note.midiNote == 0)
            {
                samples.push_back (0.0f);
                continue;
            }
            const auto hz = 440.0 * std::exp2 ((centsAt (note, i / rate) - 6900.0) / 1200.0);
            phase += 2.0 * std::numbers::pi * hz / rate;
            double sample = 0.0;
            for (std::size_t h = 0; h < timbre.size() && (h + 1) * hz < rate / 2.0; ++h)
                sample += timbre[h] * std::sin (static_cast<double> (h + 1) * phase);
            samples.push_back (static_cast<float> (amplitudeAt (note, i / rate) * sample));
        }
    }
    return samples;
}

PitchTrack reviewTrack (const std::vector<float>& samples, const AnalysisSettings& settings)
{
    StreamAnalyser analyser (settings, rate);
    for (std::size_t start = 0; start < samples.size(); start += 512)
    {
        const float* channel = samples.data() + start;
        analyser.addBlock (&channel, 1, static_cast<int> (std::min<std::size_t> (512, samples.size() - start)));
    }
    return analyser.track (FrequencySource::reviewTrack);
}

/** A note expected among the events: its MIDI note and its planted deviation. */
struct Heard
{
    int midiNote;
    double medianCents;
};

std::string describe (const std::vector<NoteEvent>& events)
{
    std::ostringstream text;
    for (const auto& e : events)
        text << e.midiNote << " (" << e.figures.medianCents << " c, frames " << e.firstFrame << ".." << e.endFrame
             << ") ";
    return text.str();
}
} // namespace

TEST (NoteEvents, EachPhraseIsCutIntoTheNotesPlayed)
{
    struct Case
    {
        const char* name;
        Scale scale;
        std::vector<Played> phrase;
        std::vector<Heard> notes;
        // A steady tone's median is within a few cents of its pitch; a vibrato's frames are
        // samples of a sine of 50 cents, whose middle values lie about pi * 50 / frames apart.
        double centsTolerance = 3.0;
    };
    const Played d4Flat { 62, -30.0, 0.8 }, d4Sharp { 62, 30.0, 0.8 };
    const Case cases[] = {
        { "repeated notes with short rests",
          Scale::major,
          { { 64, 5.0, 0.4 }, rest (0.2), { 64, -10.0, 0.4 }, rest (0.2), { 64, 20.0, 0.4 } },
          { { 64, 5.0 }, { 64, -10.0 }, { 64, 20.0 } } },
        { "one pitch flat, then sharp, after a rest",
          Scale::major,
          { d4Flat, rest (0.3), d4Sharp },
          { { 62, -30.0 }, { 62, 30.0 } } },
        { "legato steps up the scale",
          Scale::major,
          { { 60, 0.0, 0.35 }, { 62, 10.0, 0.35 }, { 64, -10.0, 0.35 }, { 65, 0.0, 0.35 }, { 67, 25.0, 0.35 } },
          { { 60, 0.0 }, { 62, 10.0 }, { 64, -10.0 }, { 65, 0.0 }, { 67, 25.0 } } },
        { "legato semitones",
          Scale::chromatic,
          { { 57, 0.0, 0.5 }, { 58, 0.0, 0.5 }, { 59, 0.0, 0.5 }, { 60, 0.0, 0.5 } },
          { { 57, 0.0 }, { 58, 0.0 }, { 59, 0.0 }, { 60, 0.0 } } },
        { "a wide leap after a long note, as a choir sings it",
          Scale::major,
          { { 48, 0.0, 1.0 }, { 60, 0.0, 0.6 }, { 55, 0.0, 0.6 } },
          { { 48, 0.0 }, { 60, 0.0 }, { 55, 0.0 } } },
        { "scoops into notes",
          Scale::major,
          { { 69, 0.0, 0.8, -80.0 }, { 67, 5.0, 0.8, -60.0 }, rest (0.3), { 74, -5.0, 0.8, -100.0, 0.15 } },
          { { 69, 0.0 }, { 67, 5.0 }, { 74, -5.0 } } },
        { "a glide of a fourth between two held notes",
          Scale::chromatic,
          { { 64, 0.0, 0.6 }, { 69, 0.0, 1.1, -500.0, 0.5 } },
          { { 64, 0.0 }, { 69, 0.0 } } },
        { "a slow glide of a third into a held note",
          Scale::major,
          { { 64, 0.0, 2.0, -400.0, 1.0 } },
          { { 64, 0.0 } } },
        { "vibrato of 50 cents either way on the chromatic scale",
          Scale::chromatic,
          { { 69, 0.0, 1.5, 0.0, 0.12, 50.0, 5.5 }, rest (0.3), { 72, 0.0, 1.5, 0.0, 0.12, 50.0, 6.5 } },
          { { 69, 0.0 }, { 72, 0.0 } },
          10.0 },
        { "slow vibrato of 50 cents either way on the chromatic scale",
          Scale::chromatic,
          { { 69, 0.0, 2.0, 0.0, 0.12, 50.0, 4.0 }, { 71, 0.0, 2.0, 0.0, 0.12, 50.0, 4.5 } },
          { { 69, 0.0 }, { 71, 0.0 } },
          10.0 },
        { "a note sung 40 cents sharp with a vibrato of 25 cents, on the chromatic scale",
          Scale::chromatic,
          { { 65, 40.0, 2.0, 0.0, 0.12, 25.0, 3.0 } },
          { { 65, 40.0 } },
          10.0 },
        { "staccato",
          Scale::major,
          { { 72, 0.0, 0.15 },
            rest (0.15),
            { 74, 0.0, 0.15 },
            rest (0.15),
            { 76, 0.0, 0.15 },
            rest (0.15),
            { 72, 0.0, 0.15 },
            rest (0.2) },
          { { 72, 0.0 }, { 74, 0.0 }, { 76, 0.0 }, { 72, 0.0 } } },
        { "a run whose two middle notes lie 40 cents apart, each held, one straight after the other",
          Scale::chromatic,
          { { 64, 0.0, 0.3 }, { 66, 20.0, 0.1 }, { 67, -20.0, 0.1 }, { 69, 0.0, 0.3 } },
          { { 64, 0.0 }, { 66, 20.0 }, { 67, -20.0 }, { 69, 0.0 } } },
        { "the same pitch again after a silence of 50 ms: a breath, a new bow",
          Scale::major,
          { { 67, -20.0, 1.0 }, rest (0.05), { 67, 10.0, 1.0 } },
          { { 67, -20.0 }, { 67, 10.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AnalysisSettings settings;
        settings.scale = c.scale;
        settings.frequency = FrequencySource::reviewTrack;
        const auto events = findNoteEvents (reviewTrack (synthesise (c.phrase), settings), settings);

        ASSERT_EQ (events.size(), c.notes.size()) << describe (events);
        for (std::size_t n = 0; n < events.size(); ++n)
        {
            EXPECT_EQ (events[n].midiNote, c.notes[n].midiNote) << describe (events);
            EXPECT_EQ (events[n].figures.midiNote, c.notes[n].midiNote);
            EXPECT_NEAR (events[n].figures.medianCents, c.notes[n].medianCents, c.centsTolerance) << describe (events);
            EXPECT_LT (events[n].firstFrame, events[n].endFrame);
            if (n > 0)
            {
                EXPECT_LE (events[n - 1].endFrame, events[n].firstFrame) << "notes do not overlap";
            }
        }
    }
}

TEST (NoteEvents, ANoteStartsWhereItsSteadyPitchBeginsAndEndsAtTheRest)
{
    // A rest of 0.5 s, E4 for 1 s, a rest of 0.5 s, G4 for 1 s.
    AnalysisSettings settings;
    const auto track =
        reviewTrack (synthesise ({ rest (0.5), { 64, 0.0, 1.0 }, rest (0.5), { 67, 0.0, 1.0 } }), settings);
    const auto events = findNoteEvents (track, settings);
    ASSERT_EQ (events.size(), 2u) << describe (events);

    const double starts[] = { 0.5, 2.0 }, ends[] = { 1.5, 3.0 };
    for (std::size_t n = 0; n < 2; ++n)
    {
        // Within 25 ms of the planted times: the steps whose frames reach into the rest are
        // left out, at most half a frame (21 ms) at 48 kHz.
        EXPECT_NEAR (track.clock.startOf (events[n].firstFrame), starts[n], 0.025) << n;
        EXPECT_NEAR (track.clock.startOf (events[n].endFrame), ends[n], 0.025) << n;
        EXPECT_GE (events[n].figures.frames, events[n].endFrame - events[n].firstFrame - 3)
            << "every step of a steady note but those its start is heard in";
    }
}

TEST (NoteEvents, ANoteBeginsWhereItsPitchArrivesThoughItsLevelStillRises)
{
    // C4 released over 60 ms, 30 ms of silence, then E4 bowed in over 100 ms while its pitch bends
    // onto it: the level dips between them until E4 is half way up, but E4's pitch is heard,
    // within half a semitone, long before; the bend is too short to be a note of its own.
    struct Case
    {
        const char* name;
        Played next;
    };
    const Case cases[] = {
        { "scooping up onto the note from 60 cents below",
          { 64, 10.0, 0.6, -60.0, 0.05, 0.0, 5.5, 1.0, 0.0, 6.0, 0.0, 0.1 } },
        { "falling onto the note from 80 cents above",
          { 64, 10.0, 0.6, 80.0, 0.06, 0.0, 5.5, 1.0, 0.0, 6.0, 0.0, 0.1 } },
    };
    constexpr double onset = 0.2 + 0.5 + 0.03;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AnalysisSettings settings;
        settings.scale = Scale::chromatic;
        const Played before { 60, 0.0, 0.5, 0.0, 0.12, 0.0, 5.5, 1.0, 0.0, 6.0, 0.06 };
        const auto track = reviewTrack (synthesise ({ rest (0.2), before, rest (0.03), c.next, rest (0.2) }), settings);
        const auto events = findNoteEvents (track, settings);
        ASSERT_EQ (events.size(), 2u) << describe (events);
        EXPECT_EQ (events[1].midiNote, 64);
        EXPECT_NEAR (events[1].figures.medianCents, 10.0, 3.0);
        // Where the bend comes within 50 cents of the note, give or take the half frame (21 ms)
        // that a step's frame reaches ahead of its centre; never where the level has risen out
        // of its dip, 50 ms into the note.
        const auto arrival = onset + c.next.slideSeconds * (std::fabs (c.next.slideFromCents) - 50.0) /
                                         std::fabs (c.next.slideFromCents);
        EXPECT_NEAR (track.clock.startOf (events[1].firstFrame), arrival, 0.025) << describe (events);
    }
}

TEST (NoteEvents, TheStepsANoteIsHeardInBeforeItsRiseHasComeAreItsStart)
{
    // Rows made by hand, 10 ms apart: silence, then A4 for four rows (40 ms, as the steady part
    // of a 60 ms note), then silence. The level rises steeply just after the first row's centre,
    // so an onset lies between the first row and the second: it parts nothing, since nothing
    // but that row lies before it.
    PitchTrack track;
    track.clock = { 0.01, 0.0 };
    track.rows.resize (30);
    for (int i = 10; i < 14; ++i)
    {
        auto& row = track.rows[static_cast<std::size_t> (i)];
        row.frequencyHz = 440.0f;
        row.nearest = NearestNote { 69, 4.0f, 9 };
        row.level = InputLevel::loudEnough;
    }
    constexpr double blockSeconds = 0.0025, soundFrom = 0.1075, soundTo = 0.15;
    track.envelope.secondsPerBlock = blockSeconds;
    for (int block = 0; block < 120; ++block)
    {
        const auto t = block * blockSeconds;
        track.envelope.meanSquares.push_back (t >= soundFrom - 1e-9 && t < soundTo ? 0.1f : 0.0f);
    }
    const auto boundaries = levelBoundaries (levelCurve (track.envelope));
    ASSERT_EQ (boundaries.size(), 1u);
    ASSERT_GT (boundaries[0], track.clock.centreOf (10));
    ASSERT_LE (boundaries[0], track.clock.centreOf (11)) << "the fixture's onset lies after the first row";

    const auto events = findNoteEvents (track, AnalysisSettings {});
    ASSERT_EQ (events.size(), 1u) << describe (events);
    EXPECT_EQ (events[0].firstFrame, 10);
    EXPECT_EQ (events[0].endFrame, 14);
    EXPECT_EQ (events[0].figures.frames, 4);
}

TEST (NoteEvents, VibratoPeaksCountFromTheNoteTheyBelongTo)
{
    // On the chromatic scale a peak 60 cents sharp of A4 is nearer Bb4; it is still A4's, 60
    // cents sharp, so the note's spread shows the vibrato's width rather than hiding it.
    AnalysisSettings settings;
    settings.scale = Scale::chromatic;
    const auto events =
        findNoteEvents (reviewTrack (synthesise ({ { 69, 0.0, 2.0, 0.0, 0.12, 60.0, 5.0 } }), settings), settings);
    ASSERT_EQ (events.size(), 1u) << describe (events);
    EXPECT_EQ (events[0].midiNote, 69);
    EXPECT_GT (events[0].figures.spreadCents, 50.0) << "the quartiles of a sine of 60 cents lie 42 cents either side";
    EXPECT_NEAR (events[0].figures.meanCents, 0.0, 10.0);
}

TEST (NoteEvents, NoteRowsUseTheSummarysFormats)
{
    NoteEvent note;
    note.firstFrame = 10;
    note.endFrame = 34;
    note.midiNote = 63;
    note.semitonesAboveRoot = 3;
    note.figures = figuresOf ({ -12.0, -10.0, -9.5, 20.0 });
    NoteEvent silentNote = note;
    silentNote.figures = figuresOf ({});

    std::ostringstream csv;
    writeNoteRows (csv, "a, b.wav", { note, silentNote }, RowClock::ofFrames (48000.0),
                   corvane::NoteNaming { NoteSpelling::sharps }, Scale::minor);
    // 10 and 34 frames of 2048 samples at 48 kHz; the median of the four is -9.75, the mean
    // -2.875, the quartiles -10.5 and -2.125 (interpolated), three of four within 15 cents.
    EXPECT_EQ (csv.str(), "\"a, b.wav\",0.427,1.451,D#4,63,b3,-9.75,-2.88,8.38,75.0\n"
                          "\"a, b.wav\",0.427,1.451,D#4,63,b3,,,,\n");
    EXPECT_EQ (std::string (notesCsvHeader),
               "file,start_s,end_s,note,midi_note,degree,median_cents,mean_cents,spread_cents,in_tune_percent");
}

TEST (NoteEvents, APitchTooShortToBeANoteIsNone)
{
    // Rows made by hand, 10 ms apart: A4 for n rows between rests of 120 ms. A note lasts at
    // least 35 ms: four rows are one, three (a click, a breath heard as a pitch) are none.
    struct Case
    {
        int frames;
        std::size_t notes;
    };
    for (const auto& c : { Case { 1, 0 }, Case { 3, 0 }, Case { 4, 1 }, Case { 6, 1 } })
    {
        PitchTrack track;
        track.clock = { 0.01, 0.0 };
        auto& rows = track.rows;
        rows.resize (24 + static_cast<std::size_t> (c.frames));
        for (int i = 0; i < c.frames; ++i)
        {
            auto& row = rows[static_cast<std::size_t> (12 + i)];
            row.frequencyHz = 440.0f;
            row.nearest = NearestNote { 69, 4.0f, 9 };
            row.level = InputLevel::loudEnough;
        }
        const auto events = findNoteEvents (track, AnalysisSettings {});
        ASSERT_EQ (events.size(), c.notes) << c.frames << " rows";
        if (c.notes == 1)
        {
            EXPECT_EQ (events[0].firstFrame, 12);
            EXPECT_EQ (events[0].endFrame, 12 + c.frames);
            EXPECT_EQ (events[0].figures.medianCents, 4.0);
        }
    }
}

// What players practise and the review once got wrong: each phrase here is one that lost,
// merged or misnamed notes when the review read the plug-in's frames of 43 ms.
TEST (NoteEvents, NotesAsPlayedInTheTakesMusiciansPractise)
{
    // A voice whose fundamental lies 20 dB under its second harmonic, and a bright string tone
    // whose second harmonic is as strong as its fundamental.
    const Timbre weakFundamental { 0.03, 0.3, 0.15, 0.1, 0.06 };
    const Timbre brightString { 0.2, 0.2, 0.12, 0.1, 0.08, 0.06, 0.05, 0.04 };
    struct Case
    {
        const char* name;
        std::vector<Played> phrase;
        std::vector<Heard> notes;
        Timbre timbre = plainVoice;
        int highestNote = defaultHighestNote;
        // A note shorter than the analysis frame is measured in the few steps that hear it alone.
        double centsTolerance = 3.0;
    };
    const Case cases[] = {
        { "a long note, a short one a glitch away from it, then the next",
          { rest (0.2), { 65, 0.0, 0.85 }, { 57, 0.0, 0.045 }, { 69, 0.0, 0.6 }, rest (0.2) },
          { { 65, 0.0 }, { 57, 0.0 }, { 69, 0.0 } },
          plainVoice,
          defaultHighestNote,
          6.0 },
        { "a tongued note four times, 40 ms apart, each tuned its own way",
          { { 67, 0.0, 0.3 },
            rest (0.04),
            { 67, -20.0, 0.3 },
            rest (0.04),
            { 67, 20.0, 0.3 },
            rest (0.04),
            { 67, 0.0, 0.3 } },
          { { 67, 0.0 }, { 67, -20.0 }, { 67, 20.0 }, { 67, 0.0 } } },
        { "a weak fundamental, from E4 to B4",
          { { 64, 0.0, 0.4 }, { 66, 10.0, 0.4 }, { 68, -10.0, 0.4 }, { 69, 0.0, 0.4 }, { 71, 5.0, 0.4 } },
          { { 64, 0.0 }, { 66, 10.0 }, { 68, -10.0 }, { 69, 0.0 }, { 71, 5.0 } },
          weakFundamental },
        { "a bright C6 and the E6 above it, heard up to C8",
          { { 84, 0.0, 0.8 }, { 88, -15.0, 0.8 } },
          { { 84, 0.0 }, { 88, -15.0 } },
          brightString,
          108 },
        { "a bowed note that starts softly and swells at once: one note, not its start apart",
          { rest (0.2), { 71, -10.0, 0.06, 0.0, 0.12, 0.0, 5.5, 0.1 }, { 71, -10.0, 0.5 }, rest (0.2) },
          { { 71, -10.0 } } },
        { "the same pitch again, softly, after a breath: two notes",
          { rest (0.2), { 67, 0.0, 0.4 }, rest (0.05), { 67, 10.0, 0.4, 0.0, 0.12, 0.0, 5.5, 0.25 }, rest (0.2) },
          { { 67, 0.0 }, { 67, 10.0 } } },
        { "a run of 60 ms notes",
          { rest (0.1),
            { 72, 0.0, 0.06 },
            { 74, 0.0, 0.06 },
            { 76, 0.0, 0.06 },
            { 77, 0.0, 0.06 },
            { 79, 0.0, 0.06 },
            { 77, 0.0, 0.06 },
            { 76, 0.0, 0.06 },
            rest (0.1) },
          { { 72, 0.0 }, { 74, 0.0 }, { 76, 0.0 }, { 77, 0.0 }, { 79, 0.0 }, { 77, 0.0 }, { 76, 0.0 } },
          plainVoice,
          defaultHighestNote,
          10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AnalysisSettings settings;
        settings.scale = Scale::chromatic;
        settings.highestNote = c.highestNote;
        const auto events = findNoteEvents (reviewTrack (synthesise (c.phrase, c.timbre), settings), settings);
        ASSERT_EQ (events.size(), c.notes.size()) << describe (events);
        for (std::size_t n = 0; n < events.size(); ++n)
        {
            EXPECT_EQ (events[n].midiNote, c.notes[n].midiNote) << describe (events);
            EXPECT_NEAR (events[n].figures.medianCents, c.notes[n].medianCents, c.centsTolerance) << describe (events);
        }
    }
}

TEST (NoteEvents, ALoneWrongStepNeitherEndsNorSplitsNorRenamesTheNote)
{
    // Rows made by hand, 10 ms apart: G4 for 0.4 s with one or two steps an octave or a fifth
    // away, in its middle or at its edge.
    struct Case
    {
        const char* name;
        std::vector<int> wrongRows;
        int wrongNote;
    };
    const Case cases[] = {
        { "one step an octave up in the middle", { 20 }, 79 },
        { "two steps a fifth down in the middle", { 20, 21 }, 60 },
        { "one step an octave down where the note starts", { 0 }, 55 },
        { "two steps an octave up where the note ends", { 38, 39 }, 79 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PitchTrack track;
        track.clock = { 0.01, 0.0 };
        track.rows.resize (60);
        for (int i = 0; i < 40; ++i)
        {
            const auto wrong = std::find (c.wrongRows.begin(), c.wrongRows.end(), i) != c.wrongRows.end();
            const auto note = wrong ? c.wrongNote : 67;
            auto& row = track.rows[static_cast<std::size_t> (10 + i)];
            row.frequencyHz = 440.0f * std::exp2 (static_cast<float> (note - 69) / 12.0f);
            row.nearest = NearestNote { note, 0.0f, note - 60 };
            row.level = InputLevel::loudEnough;
        }
        AnalysisSettings settings;
        settings.scale = Scale::chromatic;
        const auto events = findNoteEvents (track, settings);
        ASSERT_EQ (events.size(), 1u) << describe (events);
        EXPECT_EQ (events[0].midiNote, 67);
        EXPECT_EQ (events[0].firstFrame, c.wrongRows.front() == 0 ? 11 : 10);
        EXPECT_EQ (events[0].figures.frames, 40 - static_cast<int> (c.wrongRows.size()))
            << "the glitch counts for no note";
    }
}

TEST (NoteEvents, AGlitchInARestLeavesTheRestWhole)
{
    // G4 for 0.2 s, a rest of 0.15 s with one step an octave up in its middle, G4 again: two
    // notes, as without the glitch. Read as a pitch, it would cut the rest into two breaks too
    // short to be rests, and the two notes would run together.
    PitchTrack track;
    track.clock = { 0.01, 0.0 };
    track.rows.resize (60);
    const auto pitch = [&] (int row, int note)
    {
        auto& data = track.rows[static_cast<std::size_t> (row)];
        data.frequencyHz = 440.0f * std::exp2 (static_cast<float> (note - 69) / 12.0f);
        data.nearest = NearestNote { note, 0.0f, note - 60 };
        data.level = InputLevel::loudEnough;
    };
    for (int row = 0; row < 20; ++row)
    {
        pitch (row, 67);
        pitch (35 + row, 67);
    }
    pitch (27, 79);
    const auto events = findNoteEvents (track, AnalysisSettings {});
    ASSERT_EQ (events.size(), 2u) << describe (events);
    EXPECT_EQ (events[0].endFrame, 20);
    EXPECT_EQ (events[1].firstFrame, 35);
}

// A bow's pressure, a singer's breath and a note's release change its loudness within a single
// frame of the track; the pitch is the same throughout, and so is every step's reading of it.
TEST (ReviewTrack, EveryStepOfANoteWhoseLoudnessChangesHasItsPitch)
{
    const Timbre violinLike { 0.2, 0.15, 0.1, 0.08, 0.05 };
    const Timbre weakLowVoice { 0.03, 0.3, 0.15, 0.1, 0.06, 0.05, 0.04 };
    struct Case
    {
        const char* name;
        Played note;
        Timbre timbre = plainVoice;
        int highestNote = defaultHighestNote;
    };
    const Case cases[] = {
        { "a high string note whose bow pressure wavers strongly and fast",
          { 88, 10.0, 1.2, 0.0, 0.12, 0.0, 5.5, 0.6, 0.6, 9.0 },
          violinLike,
          108 },
        { "a sung A3 breathing half louder and softer", { 57, -5.0, 1.2, 0.0, 0.12, 0.0, 5.5, 1.0, 0.5, 8.0 } },
        { "a low A2 with a weak fundamental, swelling in 40 ms",
          { 45, 8.0, 0.8, 0.0, 0.12, 0.0, 5.5, 1.0, 0.0, 6.0, 0.0, 0.04 },
          weakLowVoice },
        { "an A3 that stops at once", { 57, 12.0, 1.2 } },
        { "a low C2 fading out over 60 ms", { 36, -23.0, 1.0, 0.0, 0.12, 0.0, 5.5, 1.0, 0.0, 6.0, 0.06 } },
        { "a G2 fading out over 60 ms", { 43, 11.0, 1.0, 0.0, 0.12, 0.0, 5.5, 1.0, 0.0, 6.0, 0.06 } },
    };
    constexpr double noteStart = 0.2;
    constexpr double margin = 0.03; // a note's first and last steps may hear the rest beside it

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AnalysisSettings settings;
        settings.scale = Scale::chromatic;
        settings.highestNote = c.highestNote;
        const auto track = reviewTrack (synthesise ({ rest (noteStart), c.note, rest (0.2) }, c.timbre), settings);
        const auto plantedCents = c.note.midiNote * 100.0 + c.note.cents;
        int stepsHeard = 0;
        for (std::size_t step = 0; step < track.rows.size(); ++step)
        {
            const auto t = track.clock.centreOf (static_cast<double> (step));
            const auto hz = track.rows[step].frequencyHz;
            const auto inside = t >= noteStart + margin && t <= noteStart + c.note.seconds - margin;
            stepsHeard += inside ? 1 : 0;
            if (! hz.has_value())
            {
                if (inside)
                    ADD_FAILURE() << "no pitch at " << t << " s";
                continue;
            }
            // Where a step beside the note's edges has a pitch, it is the note's.
            EXPECT_NEAR (6900.0 + 1200.0 * std::log2 (*hz / 440.0), plantedCents, 15.0) << "at " << t << " s";
        }
        EXPECT_GT (stepsHeard, 50);
    }
}

// A note that begins while the ones before it still ring in the room: for a while they all
// together are more periodic at a multiple of the new note's period than at its own, where a
// harmonic of a ringing note lies near an odd harmonic of the octave below, or where the new
// note is itself a harmonic of the chord that rings. The new note is still heard at its own
// pitch from its start, as a listener hears it.
TEST (ReviewTrack, ANoteBegunUnderTheTailOfTheOneBeforeHasItsOwnPitch)
{
    struct Case
    {
        const char* name;
        std::vector<double> ringingHz;
        double newHz;
        Timbre timbre;
        double ringTimeConstant = 0.2; // seconds to fall by 1/e
        double ringLevel = 1.0;        // where the ring begins, against the notes as they were held
        double newLevel = 1.0;         // the new note's, against the notes before it
        double gapSeconds = 0.08;      // from the ring's start to the new note's onset
    };
    // Sung vowels: a weak fundamental, most of the sound in the second to fourth harmonics.
    const Timbre brightVowel { 0.03, 0.1, 0.4, 0.2, 0.05 };
    const Timbre openVowel { 0.05, 0.3, 0.2, 0.2, 0.1, 0.05 };
    const Timbre brass { 0.5, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1 };
    const auto legatoInALargeRoom = [] (const char* name, double ringingHz, double newHz, const Timbre& timbre)
    { return Case { name, { ringingHz }, newHz, timbre, 0.6, 0.5, 0.7, 0.0 }; };
    const Case cases[] = {
        { "B3 22 cents sharp ringing under D4 5 cents flat, a third above", { 250.09 }, 292.81, brightVowel },
        { "G3 ringing under D4, a fifth above", { 196.0 }, 293.66, openVowel },
        // The arpeggio's chord in just intonation is periodic at A2, whose sixth harmonic the E5 is:
        // every multiple of the E5's period that the chord shares, the chord makes more periodic.
        { "an A major chord ringing under the E5 of its arpeggio", { 220.0, 275.0, 330.0, 440.0 }, 660.0, brass, 0.6 },
        // Legato steps in a large room: the sound grows no louder where the new note begins, and
        // the ring of the one before lasts the new note's length.
        legatoInALargeRoom ("G3 let go as E4 is sung", 196.0, 329.6, openVowel),
        legatoInALargeRoom ("B3 let go as C#4 50 cents sharp is sung", 246.9, 285.3, openVowel),
        legatoInALargeRoom ("B3 22 cents sharp let go as D4 is sung, a third above", 250.09, 292.81, brightVowel),
    };
    constexpr double held = 0.6, ringSeconds = 1.2;
    constexpr double start = 0.2, newSeconds = 0.8, ramp = 0.01;
    constexpr double margin = 0.03; // the steps whose frames reach across the onset or the end

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto newOnset = start + held + c.gapSeconds;
        const auto tone = [&] (double hz, double t)
        {
            double sample = 0.0;
            for (std::size_t h = 0; h < c.timbre.size(); ++h)
                sample += c.timbre[h] * std::sin (2.0 * std::numbers::pi * static_cast<double> (h + 1) * hz * t);
            return sample;
        };
        std::vector<float> samples (static_cast<std::size_t> ((newOnset + newSeconds + 0.3) * rate));
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            const auto t = static_cast<double> (i) / rate;
            double sample = 0.0;
            if (t >= start && t < start + held + ringSeconds)
                for (const auto hz : c.ringingHz)
                    sample +=
                        tone (hz, t) / static_cast<double> (c.ringingHz.size()) *
                        (t < start + held ? 1.0 : c.ringLevel * std::exp (-(t - start - held) / c.ringTimeConstant));
            if (t >= newOnset && t < newOnset + newSeconds)
                sample += c.newLevel * tone (c.newHz, t) *
                          std::min ({ 1.0, (t - newOnset) / ramp, (newOnset + newSeconds - t) / ramp });
            samples[i] = static_cast<float> (0.5 * sample);
        }

        AnalysisSettings settings;
        settings.scale = Scale::chromatic;
        const auto track = reviewTrack (samples, settings);
        int stepsOfTheNewNote = 0;
        for (std::size_t step = 0; step < track.rows.size(); ++step)
        {
            const auto t = track.clock.centreOf (static_cast<double> (step));
            if (t < newOnset + margin || t > newOnset + newSeconds - margin)
                continue;
            ++stepsOfTheNewNote;
            const auto hz = track.rows[step].frequencyHz;
            ASSERT_TRUE (hz.has_value()) << "no pitch at " << t << " s";
            EXPECT_NEAR (1200.0 * std::log2 (*hz / c.newHz), 0.0, 50.0) << "at " << t << " s: " << *hz << " Hz";
        }
        EXPECT_GT (stepsOfTheNewNote, 60);
    }
}
