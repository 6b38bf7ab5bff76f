// The practice app's review view and record row as components: the rows they show for a take
// made here, the notes marked, the takes list's order and figures, playback from a note and
// from the picture, without the app's audio device.
#include "app/practice/ReviewView.h"
#include "app/practice/RecordRow.h"
#include "app/practice/TakeReviewer.h"
#include "app/practice/TakesCatalogue.h"
#include "review/TakeLayout.h"

#include "GuiTestSupport.h"
#include "melody/MelodyFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace corvane::app;
namespace review = corvane::review;

constexpr double sampleRate = 48000.0;

struct Tone
{
    int midiNote; // 0: a rest
    double cents;
    double seconds;
};

/** Plays nothing, but says what it was asked. */
class FakePlayback final : public TakePlayback
{
public:
    bool play (const juce::File& take, double fromSeconds) override
    {
        played = take;
        from = fromSeconds;
        playing = true;
        at = fromSeconds;
        ++plays;
        return true;
    }
    void stop() override
    {
        playing = false;
        ++stops;
    }
    bool isPlaying() const override { return playing; }
    double position() const override { return at; }

    juce::File played;
    double from = -1.0, at = 0.0;
    bool playing = false;
    int plays = 0, stops = 0;
};

class ReviewViewTest : public ::testing::Test
{
protected:
    juce::File folder = juce::File::createTempFile ("corvane-review-view");
    juce::File takes = folder.getChildFile ("takes");
    FakePlayback playback;

    void SetUp() override { ASSERT_TRUE (takes.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    static review::TakeSettings settingsFor (const juce::File&)
    {
        review::TakeSettings settings;
        settings.rootNote = 60;
        settings.scale = corvane::Scale::chromatic;
        return settings;
    }

    static review::AnalysisSettings analysisFor (const juce::File& take)
    {
        return settingsFor (take).analysisSettings (review::FrequencySource::detector);
    }

    juce::File writeTones (const juce::String& name, const std::vector<Tone>& tones)
    {
        std::vector<float> samples;
        double phase = 0.0;
        for (const auto& tone : tones)
        {
            const auto hz = 440.0 * std::exp2 ((tone.midiNote - 69 + tone.cents / 100.0) / 12.0);
            for (int i = 0; i < static_cast<int> (tone.seconds * sampleRate); ++i)
            {
                phase += 2.0 * juce::MathConstants<double>::pi * hz / sampleRate;
                samples.push_back (tone.midiNote > 0 ? 0.5f * static_cast<float> (std::sin (phase)) : 0.0f);
            }
        }
        const auto file = takes.getChildFile (name);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 24, {}, 0));
        stream.release();
        const float* channels[] = { samples.data() };
        writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size()));
        return file;
    }

    /** Runs the message loop until the condition holds (or 20 s pass). */
    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return testing_support::pumpMessagesUntil (condition, timeoutMs);
    }

    /** A click of the mouse at a point of a component on the desktop, as the window system
        delivers it. */
    static void click (juce::Component& window, juce::Point<float> where)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        for (const auto down : { true, false })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where,
                                    down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                         : juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    }
};
} // namespace

TEST_F (ReviewViewTest, ShowsEachNoteAsPlayedAndMarksThoseThatMostNeedWork)
{
    // Five notes and rests between them: two far off and wavering, one a little off.
    const auto take = writeTones ("phrase.wav", { { 60, 0.0, 0.8 },
                                                  { 0, 0.0, 0.3 },
                                                  { 62, 35.0, 0.8 },
                                                  { 0, 0.0, 0.3 },
                                                  { 64, 8.0, 0.8 },
                                                  { 0, 0.0, 0.3 },
                                                  { 65, -40.0, 0.8 },
                                                  { 0, 0.0, 0.3 },
                                                  { 67, 0.0, 0.8 } });
    TakesCatalogue catalogue (folder.getChildFile ("cache.xml"), settingsFor);
    ReviewView view (playback, catalogue, settingsFor);
    view.setSize (900, 560);
    view.review (take);
    EXPECT_TRUE (view.isReviewing());
    ASSERT_TRUE (waitFor ([&] { return view.reviewed() != nullptr; })) << view.statusText();

    const struct
    {
        double start;
        const char* note;
        const char* degree;
        int median;
    } expected[] = {
        { 0.0, "C4", "1", 0 },   { 1.1, "D4", "2", 35 }, { 2.2, "E4", "3", 8 },
        { 3.3, "F4", "4", -40 }, { 4.4, "G4", "5", 0 },
    };
    ASSERT_EQ (view.notesTable().getTableListBoxModel()->getNumRows(), 5);
    for (int row = 0; row < 5; ++row)
    {
        const auto texts = view.noteRowTexts (row);
        ASSERT_EQ (texts.size(), 6) << row;
        // Minutes, seconds and tenths; a note starts where its pitch has settled, within a
        // frame or two of the tone.
        const auto time = texts[0];
        ASSERT_TRUE (time.matchesWildcard ("?:??.?", false)) << row << ": " << time;
        EXPECT_NEAR (time.upToFirstOccurrenceOf (":", false, false).getIntValue() * 60 +
                         time.fromFirstOccurrenceOf (":", false, false).getDoubleValue(),
                     expected[row].start, 0.15)
            << row << ": " << time;
        EXPECT_EQ (texts[1], expected[row].note) << row;
        EXPECT_EQ (texts[2], expected[row].degree) << row;
        EXPECT_NEAR (texts[3].getIntValue(), expected[row].median, 2) << row << ": " << texts[3];
        EXPECT_EQ (texts[3].startsWith ("+"), expected[row].median > 2) << "a sign on sharp notes: " << texts[3];
        EXPECT_TRUE (texts[5].endsWith ("%")) << row;
    }
    // The two notes far off are marked: none of their frames in tune; the one 8 cents off is
    // mostly in tune, and not marked.
    EXPECT_EQ (view.markedNotes(), (std::vector<size_t> { 1, 3 }));
    EXPECT_EQ (view.noteRowTexts (1)[5], "0%");
    EXPECT_GE (view.noteRowTexts (2)[5].getIntValue(), 90);

    // Each pitch once in the summary, and the whole take's figures: three notes of five in tune.
    EXPECT_EQ (view.summaryTable().getTableListBoxModel()->getNumRows(), 5);
    const auto whole = view.wholeTakeText();
    EXPECT_TRUE (whole.startsWith ("Whole take: 0:05, 5 notes")) << whole;
    const auto inTune = whole.fromLastOccurrenceOf (", ", false, false);
    EXPECT_TRUE (inTune.endsWith ("% in tune")) << whole;
    EXPECT_NEAR (inTune.getIntValue(), 60, 3) << whole;
}

TEST_F (ReviewViewTest, PlaysANoteFromItsStartToItsEndAndThePictureFromWhereItIsClicked)
{
    const auto take = writeTones ("two.wav", { { 69, 0.0, 1.0 }, { 0, 0.0, 0.5 }, { 72, 0.0, 1.0 } });
    TakesCatalogue catalogue (folder.getChildFile ("cache.xml"), settingsFor);
    ReviewView view (playback, catalogue, settingsFor);
    view.setSize (900, 560);
    view.addToDesktop (0);
    view.setVisible (true);
    view.review (take);
    ASSERT_TRUE (waitFor ([&] { return view.reviewed() != nullptr; }));
    ASSERT_EQ (view.reviewed()->notes.size(), 2u);

    // A click on the second note's row plays it from its start.
    const auto& second = view.reviewed()->notes[1];
    const auto& clock = view.reviewed()->track.clock;
    const auto start = clock.startOf (second.firstFrame), end = clock.startOf (second.endFrame);
    auto& table = view.notesTable();
    const auto rowHeight = static_cast<float> (table.getRowHeight());
    click (view, table.getBounds().getTopLeft().toFloat() +
                     juce::Point<float> (40.0f, static_cast<float> (table.getHeaderHeight()) + 1.5f * rowHeight));
    EXPECT_EQ (playback.played, take);
    EXPECT_DOUBLE_EQ (playback.from, start);
    EXPECT_EQ (view.playButton().getButtonText(), "Stop");

    // It plays on until the note's end, and stops there.
    playback.at = end - 0.01;
    testing_support::pumpMessagesFor (100);
    EXPECT_TRUE (playback.playing);
    playback.at = end;
    EXPECT_TRUE (waitFor ([&] { return ! playback.playing; }));
    EXPECT_TRUE (waitFor ([&] { return view.playButton().getButtonText() == "Play"; }));

    // A click on the picture plays from the moment under it, the playhead there.
    auto& picture = view.picture();
    const auto x = picture.xOfMoment (1.7);
    EXPECT_NEAR (picture.momentAt (x), 1.7, 0.02);
    click (view, picture.getBounds().getTopLeft().toFloat() + juce::Point<float> (x, 20.0f));
    EXPECT_NEAR (playback.from, 1.7, 0.02);
    ASSERT_TRUE (picture.playhead().has_value());
    EXPECT_NEAR (*picture.playhead(), 1.7, 0.02);

    // Space stops, and plays on from there.
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (playback.playing);
    playback.at = 2.0;
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (playback.playing);

    // Escape asks to go back; leaving the view stops the playing.
    bool wentBack = false;
    view.onBack = [&] { wentBack = true; };
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (wentBack);
    view.setVisible (false);
    EXPECT_FALSE (playback.playing);
}

TEST_F (ReviewViewTest, ListsTheTakesNewestFirstWithTheirLengthAndInTuneShareWorkedOutOnce)
{
    const auto now = juce::Time::getCurrentTime();
    const auto minutesAgo = [&] (int minutes) { return now - juce::RelativeTime::minutes (minutes); };
    struct Written
    {
        const char* name;
        std::vector<Tone> tones;
        int minutesOld;
    };
    const Written written[] = {
        { "b-older.wav", { { 60, 0.0, 2.0 } }, 60 },                        // in tune throughout
        { "c-newest.flac.wav", { { 62, 40.0, 1.0 } }, 1 },                  // far off throughout
        { "a-same-time.wav", { { 64, 0.0, 1.0 } }, 30 },                    // written with the next:
        { "d-same-time.wav", { { 65, 0.0, 1.0 }, { 65, 45.0, 1.0 } }, 30 }, // the names decide
    };
    for (const auto& w : written)
        ASSERT_TRUE (writeTones (w.name, w.tones).setLastModificationTime (minutesAgo (w.minutesOld)));
    takes.getChildFile ("notes.txt").replaceWithText ("not a take");
    const auto broken = takes.getChildFile ("broken.ogg");
    broken.replaceWithText ("not audio either");
    ASSERT_TRUE (broken.setLastModificationTime (minutesAgo (90)));
    const auto stillRecording = writeTones ("recording.wav", { { 60, 0.0, 0.5 } });

    const auto cache = folder.getChildFile ("cache/figures.xml");
    {
        TakesCatalogue catalogue (cache, settingsFor);
        catalogue.refresh (takes, stillRecording);
        ASSERT_TRUE (waitFor ([&] { return ! catalogue.isWorking(); }));

        const char* order[] = { "c-newest.flac.wav", "a-same-time.wav", "d-same-time.wav", "b-older.wav",
                                "broken.ogg" };
        const auto& listed = catalogue.takes();
        ASSERT_EQ (listed.size(), std::size (order));
        for (size_t i = 0; i < listed.size(); ++i)
            EXPECT_EQ (listed[i].file.getFileName(), order[i]) << i;

        const struct
        {
            double seconds;
            double inTune;
        } figures[] = { { 1.0, 0.0 }, { 1.0, 100.0 }, { 2.0, 50.0 }, { 2.0, 100.0 } };
        for (size_t i = 0; i < 4; ++i)
        {
            ASSERT_TRUE (listed[i].seconds.has_value()) << i;
            EXPECT_NEAR (*listed[i].seconds, figures[i].seconds, 1e-6) << i;
            ASSERT_TRUE (listed[i].inTunePercent.has_value()) << i;
            EXPECT_NEAR (*listed[i].inTunePercent, figures[i].inTune, 6.0) << i;
        }
        EXPECT_TRUE (listed[4].unreadable);
        EXPECT_FALSE (listed[4].seconds.has_value());

        // The view lists them as such, and a click on one reviews it.
        ReviewView view (playback, catalogue, settingsFor);
        view.setSize (900, 560);
        view.addToDesktop (0);
        view.setVisible (true);
        catalogue.refresh (takes, stillRecording);
        ASSERT_TRUE (waitFor ([&] { return view.takesList().getListBoxModel()->getNumRows() == 5; }));
        EXPECT_TRUE (view.takeRowText (0).endsWith ("   0:01   0% in tune")) << view.takeRowText (0);
        EXPECT_TRUE (view.takeRowText (3).endsWith ("   0:02   100% in tune")) << view.takeRowText (3);
        EXPECT_TRUE (view.takeRowText (4).endsWith ("   unreadable")) << view.takeRowText (4);
        EXPECT_TRUE (view.takeRowText (3).startsWith (minutesAgo (60).formatted ("%d %b %Y %H:%M")))
            << view.takeRowText (3);

        auto& list = view.takesList();
        const auto row = list.getRowPosition (3, false);
        click (view, (list.getBounds().getTopLeft() + row.getCentre()).toFloat());
        EXPECT_EQ (view.currentTake(), listed[3].file);
        EXPECT_TRUE (waitFor ([&] { return view.reviewed() != nullptr; }));
        EXPECT_EQ (list.getSelectedRow(), 3);
    }

    // A new run knows the figures from the cache, for the files as they were: only the file
    // written since is worked out again.
    ASSERT_TRUE (takes.getChildFile ("b-older.wav").setLastModificationTime (minutesAgo (45)));
    TakesCatalogue again (cache, settingsFor);
    bool workedOut = false;
    struct Listener final : juce::ChangeListener
    {
        std::function<void()> changed;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { changed(); }
    } listener;
    again.refresh (takes, stillRecording);
    for (const auto& listing : again.takes())
        if (listing.file.getFileName() != "b-older.wav")
            EXPECT_TRUE (listing.seconds.has_value() || listing.unreadable) << listing.file.getFileName();
        else
            EXPECT_FALSE (listing.seconds.has_value()) << "changed since, yet known";
    listener.changed = [&] { workedOut = true; };
    again.addChangeListener (&listener);
    EXPECT_TRUE (waitFor ([&] { return ! again.isWorking() && workedOut; }));
    again.removeChangeListener (&listener);
    EXPECT_TRUE (again.takes()[2].seconds.has_value()) << again.takes()[2].file.getFileName();
}

TEST (RecordRow, ShowsTheTimeRecordedAndItsLightOnlyWhileRecording)
{
    const struct
    {
        double seconds;
        const char* shown;
    } times[] = { { 0.0, "0:00" },       { 0.99, "0:00" },   { 7.5, "0:07" },     { 59.999, "0:59" },
                  { 60.0, "1:00" },      { 750.0, "12:30" }, { 3599.9, "59:59" }, { 3600.0, "1:00:00" },
                  { 3723.0, "1:02:03" }, { -2.0, "0:00" } };
    for (const auto& t : times)
        EXPECT_EQ (RecordRow::elapsedText (t.seconds), t.shown) << t.seconds;

    RecordRow row;
    row.setSize (222, 26);
    EXPECT_FALSE (row.showsRecording());
    EXPECT_EQ (row.recordButton().getButtonText(), "Record");
    EXPECT_EQ (row.shownTime(), "");
    row.showRecording (true, 75.2);
    EXPECT_TRUE (row.showsRecording());
    EXPECT_EQ (row.recordButton().getButtonText(), "Stop");
    EXPECT_EQ (row.shownTime(), "1:15");
    row.showRecording (false, 80.0);
    EXPECT_EQ (row.shownTime(), "");
    EXPECT_EQ (row.recordButton().getButtonText(), "Record");

    // The controls side by side in the row, none outside it or over another.
    const juce::Component* controls[] = { &row.recordButton(), &row.takesButton(), &row.droneButton() };
    for (const auto* control : controls)
        EXPECT_TRUE (row.getLocalBounds().contains (control->getBounds())) << control->getBounds().toString();
    EXPECT_LE (row.recordButton().getRight(), row.takesButton().getX());
    EXPECT_LE (row.takesButton().getRight(), row.droneButton().getX());

    int records = 0, takesClicks = 0, drones = 0;
    row.onRecordClicked = [&] { ++records; };
    row.onTakesClicked = [&] { ++takesClicks; };
    row.onDroneClicked = [&] { ++drones; };
    row.recordButton().triggerClick();
    row.takesButton().triggerClick();
    row.droneButton().triggerClick();
    testing_support::pumpMessagesFor (50);
    EXPECT_EQ (records, 1);
    EXPECT_EQ (takesClicks, 1);
    EXPECT_EQ (drones, 1);
    EXPECT_FALSE (row.droneButton().getToggleState()) << "the drone's button follows the drone, not its click";
    row.showDrone (true);
    EXPECT_TRUE (row.droneButton().getToggleState());
}

TEST (TakePictureView, LaysALongTakesRowsSideBySideAndFollowsThePlayheadAcrossThem)
{
    // 250 s: three rows of the picture, side by side in one strip scaled to the view's height.
    auto take = std::make_shared<review::ReviewedTake>();
    take->sampleRate = sampleRate;
    take->seconds = 250.0;
    take->track.clock = review::RowClock::ofFrames (sampleRate);
    take->track.rows.resize (static_cast<size_t> (250.0 * sampleRate / 2048.0));
    take->summary.resize (1);
    TakePictureView view;
    view.setSize (880, 290);
    view.show (take);
    const auto scale = view.pictureScale();
    EXPECT_FLOAT_EQ (scale, 280.0f / static_cast<float> (review::takePictureHeight)) << "the scroll bar takes 10";
    EXPECT_NEAR (view.stripWidth(), 3.0f * static_cast<float> (review::takePictureWidth (120.0)) * scale, 1.0f);

    for (const auto seconds : { 5.0, 119.0, 130.0, 200.0, 245.0 })
    {
        view.setPlayhead (seconds);
        const auto x = view.xOfMoment (seconds);
        EXPECT_GE (x, 0.0f) << seconds << " s: the playhead is kept in view";
        EXPECT_LE (x, 880.0f) << seconds << " s: the playhead is kept in view";
        EXPECT_NEAR (view.momentAt (x), seconds, 0.5) << seconds << " s";
    }

    // A short take spreads over the whole view.
    auto shortTake = std::make_shared<review::ReviewedTake> (*take);
    shortTake->seconds = 5.0;
    shortTake->track.rows.resize (static_cast<size_t> (5.0 * sampleRate / 2048.0));
    view.show (shortTake);
    EXPECT_NEAR (view.stripWidth(), 880, 2);
    EXPECT_NEAR (view.momentAt (view.xOfMoment (2.5)), 2.5, 0.01);
    EXPECT_GT (view.xOfMoment (5.0) - view.xOfMoment (0.0), 800.0f) << "the time axis spans the view";
}

TEST_F (ReviewViewTest, TheReviewerWorksOffTheMessageThreadAndOnlyTheLatestReviewArrives)
{
    // Two minutes of A4: far from done when the next review starts, or when it is cancelled.
    const auto longTake = writeTones ("long.wav", { { 69, 0.0, 120.0 } });
    const auto shortTake = writeTones ("short.wav", { { 60, 0.0, 1.0 } });
    TakeReviewer reviewer;
    std::vector<juce::File> arrived;
    std::optional<review::TakeReviewOutcome> outcome;
    reviewer.onReviewed = [&] (const juce::File& take, const review::TakeReviewOutcome& reviewed)
    {
        arrived.push_back (take);
        outcome = reviewed;
    };

    // The call returns at once; the work goes on while the message loop runs.
    reviewer.review (longTake, analysisFor (longTake));
    EXPECT_TRUE (reviewer.isBusy());
    EXPECT_LT (reviewer.progress(), 1.0);
    EXPECT_TRUE (waitFor ([&] { return reviewer.progress() > 0.0; })) << "no progress";

    // Cancelled, nothing arrives and the reviewer is free.
    reviewer.cancel();
    EXPECT_FALSE (reviewer.isBusy());
    waitFor ([] { return false; }, 300);
    EXPECT_TRUE (arrived.empty());

    // A new review replaces the one under way, whose result never arrives.
    reviewer.review (longTake, analysisFor (longTake));
    reviewer.review (shortTake, analysisFor (shortTake));
    ASSERT_TRUE (waitFor ([&] { return ! arrived.empty(); }));
    waitFor ([] { return false; }, 300);
    ASSERT_EQ (arrived.size(), 1u);
    EXPECT_EQ (arrived.front(), shortTake);
    EXPECT_FALSE (reviewer.isBusy());
    ASSERT_TRUE (outcome.has_value() && outcome->take.has_value()) << (outcome ? outcome->error : "");
    ASSERT_EQ (outcome->take->notes.size(), 1u);
    EXPECT_EQ (outcome->take->notes.front().midiNote, 60);
}

TEST (TakesCatalogue, ReviewsTheAudioFormatsTheAppReadsWhateverTheCaseOfTheirNames)
{
    const struct
    {
        const char* name;
        bool reviewable;
    } names[] = {
        { "take.wav", true },   { "TAKE.WAV", true },   { "a.aif", true },     { "a.aiff", true },
        { "a.flac", true },     { "a.ogg", true },      { "phone.MP3", true }, { "take.wav.corvane", false },
        { "notes.txt", false }, { "take.wave", false }, { "wav", false },      { "take.m4a", false },
    };
    for (const auto& n : names)
        EXPECT_EQ (isReviewableFileName (juce::File ("/tmp").getChildFile (n.name)), n.reviewable) << n.name;
}

// Figures kept for a take are worked out again when anything that measures or names its notes
// changes, and only then: the melody it is judged against changes none of the list's figures.
TEST (TakesCatalogue, EverySettingOfATakeIsPartOfItsCacheKeyButItsMelody)
{
    const juce::File take ("/tmp/take.wav");
    const review::TakeSettings defaults;
    const auto keyOf = [&take] (const review::TakeSettings& settings)
    { return TakesCatalogue::cacheKey (take, settings); };

    const struct
    {
        const char* change;
        void (*apply) (review::TakeSettings&);
    } changes[] = {
        { "root", [] (review::TakeSettings& s) { s.rootNote = 62; } },
        { "scale", [] (review::TakeSettings& s) { s.scale = corvane::Scale::dorian; } },
        { "tuning system", [] (review::TakeSettings& s) { s.tuningSystem = corvane::TuningSystem::just; } },
        { "reference",
          [] (review::TakeSettings& s) {
              s.chooseYardstick ({ 442.0f, {} });
          } },
        { "tuning",
          [] (review::TakeSettings& s) {
              s.chooseYardstick ({ 440.0f, corvane::TuningChoice::builtIn (corvane::Temperament::vallotti) });
          } },
        { "spelling", [] (review::TakeSettings& s) { s.naming.spelling = corvane::NoteSpelling::sharps; } },
        { "transposition", [] (review::TakeSettings& s) { s.naming.transposition = 2; } },
        { "spelling for the key", [] (review::TakeSettings& s) { s.naming.spellForKey = true; } },
        { "highest note", [] (review::TakeSettings& s) { s.highestNote = 96; } },
    };
    for (const auto& c : changes)
    {
        auto changed = defaults;
        c.apply (changed);
        EXPECT_NE (keyOf (changed), keyOf (defaults)) << c.change;
    }

    auto anchored = defaults;
    anchored.chooseYardstick ({ 440.0f, corvane::TuningChoice::builtIn (corvane::Temperament::vallotti) });
    auto fromG = anchored;
    auto tuning = *fromG.chosenTuning;
    tuning.anchorPitchClass = 7;
    fromG.chooseYardstick ({ 440.0f, tuning });
    EXPECT_NE (keyOf (fromG), keyOf (anchored)) << "the tuning's anchor";

    auto judged = defaults;
    judged.melodyFile = "tune.mid";
    EXPECT_EQ (keyOf (judged), keyOf (defaults));
    EXPECT_NE (TakesCatalogue::cacheKey (juce::File ("/tmp/other.wav"), defaults), keyOf (defaults));
    EXPECT_TRUE (keyOf (defaults).contains ("|review" + juce::String (review::reviewVersion)));
}

// A take judged against a written melody: the written notes with their verdicts in place of
// the notes as played, their boxes in the picture, a click on one plays the take from there,
// the melody sounded on request, the choice handed on to be kept with the take and judged again
// when the take is reviewed again; a file that holds no melody changes nothing but says why.
TEST_F (ReviewViewTest, JudgesTheTakeAgainstAMelodyKeptWithItAndSoundsTheMelody)
{
    // Written at 60 beats a minute: A4 B4 C5 D5 E5, a second each; sung A4, B4 30 cents sharp,
    // B4 for the C5, D5, and no E5.
    const auto take = writeTones ("sung.wav", { { 69, 0.0, 0.8 },
                                                { 0, 0.0, 0.2 },
                                                { 71, 30.0, 0.8 },
                                                { 0, 0.0, 0.2 },
                                                { 71, -5.0, 0.8 },
                                                { 0, 0.0, 0.2 },
                                                { 74, 0.0, 0.8 },
                                                { 0, 0.0, 1.2 } });
    corvane::testing::MidiTrack tune { {}, { { 0.0, 60.0 } } };
    for (const auto& [i, note] : { std::pair { 0, 69 }, { 1, 71 }, { 2, 72 }, { 3, 74 }, { 4, 76 } })
        tune.notes.push_back ({ note, static_cast<double> (i), 0.8 });
    const auto melody = folder.getChildFile ("tune.mid");
    corvane::testing::writeMidiFile (melody, { tune });

    TakesCatalogue catalogue (folder.getChildFile ("cache.xml"), settingsFor);
    ReviewView view (playback, catalogue, settingsFor);
    view.setSize (900, 560);
    view.addToDesktop (0);
    view.setVisible (true);
    std::optional<std::pair<juce::File, juce::File>> chosen;
    view.onMelodyChosen = [&] (const juce::File& forTake, const juce::File& file) { chosen = { forTake, file }; };
    view.review (take);
    ASSERT_TRUE (waitFor ([&] { return view.reviewed() != nullptr; })) << view.statusText();
    EXPECT_FALSE (view.playMelodyButton().isVisible()) << "no melody yet";

    view.judgeAgainst (melody);
    ASSERT_NE (view.judgement(), nullptr) << view.statusText();
    ASSERT_TRUE (chosen.has_value());
    EXPECT_EQ (chosen->first, take);
    EXPECT_EQ (chosen->second, melody);
    EXPECT_TRUE (view.melodyTable().isVisible());
    EXPECT_FALSE (view.notesTable().isVisible());
    ASSERT_EQ (view.melodyTable().getTableListBoxModel()->getNumRows(), 5);
    const struct
    {
        const char* written;
        const char* sung;
        const char* verdict;
    } expected[] = { { "A4", "A4", "in tune" },
                     { "B4", "B4", "sharp" },
                     { "C5", "B4", "wrong note" },
                     { "D5", "D5", "in tune" },
                     { "E5", "", "missed" } };
    for (int row = 0; row < 5; ++row)
    {
        const auto texts = view.melodyRowTexts (row);
        ASSERT_EQ (texts.size(), 6) << row;
        EXPECT_EQ (texts[1], expected[row].written) << row;
        EXPECT_EQ (texts[2], expected[row].sung) << row;
        EXPECT_EQ (texts[5], expected[row].verdict) << row;
    }
    EXPECT_NEAR (view.melodyRowTexts (1)[3].getIntValue(), 30, 3);
    EXPECT_TRUE (view.wholeTakeText().contains ("melody: 2 of 5 in tune, 1 missed, 1 wrong")) << view.wholeTakeText();
    ASSERT_EQ (view.picture().writtenNotes().size(), 5u);
    EXPECT_EQ (view.picture().writtenNotes()[4].verdict, review::BoxVerdict::missed);
    EXPECT_EQ (view.picture().writtenNotes()[2].verdict, review::BoxVerdict::wrongNote);

    // A click on the D5's row plays the take from where the D5 was sung.
    auto& table = view.melodyTable();
    const auto rowHeight = static_cast<float> (table.getRowHeight());
    click (view, table.getBounds().getTopLeft().toFloat() +
                     juce::Point<float> (40.0f, static_cast<float> (table.getHeaderHeight()) + 3.5f * rowHeight));
    EXPECT_EQ (playback.played, take);
    EXPECT_NEAR (playback.from, 3.0, 0.1);

    // The melody sounds from its start, in a file of its own, as long as the melody.
    view.playOrStopMelody();
    EXPECT_TRUE (view.isPlayingMelody());
    EXPECT_NE (playback.played, take);
    EXPECT_DOUBLE_EQ (playback.from, 0.0);
    EXPECT_EQ (view.playMelodyButton().getButtonText(), "Stop the melody");
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> sound (formats.createReaderFor (playback.played));
        ASSERT_NE (sound, nullptr);
        EXPECT_NEAR (static_cast<double> (sound->lengthInSamples) / sound->sampleRate, 4.8, 0.01);
    }
    view.playOrStopMelody();
    EXPECT_FALSE (playback.playing);
    EXPECT_FALSE (view.isPlayingMelody());

    // A file that holds no melody leaves the judgement as it was, and says why.
    const auto notMidi = folder.getChildFile ("notes.mid");
    notMidi.replaceWithText ("A4 B4 C5");
    chosen.reset();
    view.judgeAgainst (notMidi);
    EXPECT_TRUE (view.statusText().contains ("notes.mid")) << view.statusText();
    EXPECT_TRUE (view.statusText().contains ("not a Standard MIDI File")) << view.statusText();
    EXPECT_FALSE (chosen.has_value());
    ASSERT_NE (view.judgement(), nullptr);
    EXPECT_EQ (view.melodyTable().getTableListBoxModel()->getNumRows(), 5);

    // Reviewed again, the take is judged against the melody kept with it.
    view.melodyKeptFor = [&] (const juce::File& forTake) -> std::optional<juce::File>
    { return forTake == take ? std::optional<juce::File> (melody) : std::nullopt; };
    view.review (take);
    EXPECT_EQ (view.judgement(), nullptr);
    ASSERT_TRUE (waitFor ([&] { return view.reviewed() != nullptr; }));
    ASSERT_NE (view.judgement(), nullptr);
    EXPECT_EQ (view.judgement()->missedCount, 1);

    // A take that matches none of the melody shows its plain review, and says so.
    const auto other = writeTones ("other.wav", { { 48, 0.0, 2.0 } });
    view.melodyKeptFor = [&] (const juce::File&) -> std::optional<juce::File> { return melody; };
    view.review (other);
    ASSERT_TRUE (waitFor ([&] { return view.reviewed() != nullptr; }));
    EXPECT_EQ (view.judgement(), nullptr);
    EXPECT_TRUE (view.notesTable().isVisible());
    EXPECT_TRUE (view.statusText().contains ("matches none")) << view.statusText();
}

// A take under review is worked out once: the takes list takes its figures from the review
// instead of working them out beside it; a review dropped before it ends leaves the take to the
// list again.
TEST_F (ReviewViewTest, ATakeUnderReviewIsNotWorkedOutASecondTimeForTheList)
{
    const auto first = writeTones ("first.wav", { { 60, 0.0, 2.0 } });
    TakesCatalogue catalogue (folder.getChildFile ("cache.xml"), settingsFor);
    ReviewView view (playback, catalogue, settingsFor);
    view.setSize (900, 560);

    const auto listingOf = [&catalogue] (const juce::File& file) -> const TakeListing*
    {
        for (const auto& listing : catalogue.takes())
            if (listing.file == file)
                return &listing;
        return nullptr;
    };

    // As the app does with a take just recorded: its review starts, then the list is read.
    // The list has nothing of its own to work out: the take's figures come from its review.
    view.review (first);
    catalogue.refresh (takes);
    ASSERT_NE (listingOf (first), nullptr);
    EXPECT_FALSE (catalogue.isWorking()) << "the take worked out beside its review";
    ASSERT_TRUE (waitFor ([&] { return view.reviewed() != nullptr; }));
    EXPECT_TRUE (listingOf (first)->seconds.has_value()) << "the review's figures, given to the list";

    // A review dropped for another lets the list work out the take it was reviewing.
    const auto second = writeTones ("second.wav", { { 64, 0.0, 2.0 } });
    const auto third = writeTones ("third.wav", { { 67, 0.0, 2.0 } });
    view.review (third);
    catalogue.refresh (takes);
    view.review (second);
    ASSERT_TRUE (waitFor ([&] { return listingOf (third) != nullptr && listingOf (third)->seconds.has_value(); }));
    ASSERT_TRUE (waitFor ([&] { return listingOf (second)->seconds.has_value(); }));
}
