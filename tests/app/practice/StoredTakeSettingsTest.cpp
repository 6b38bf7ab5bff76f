// Which settings a take is stored and reviewed with: those kept beside it, else those in force.
#include "app/practice/StoredTakeSettings.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvane;

/** Settings away from the defaults in every way a review shows. */
review::TakeSettings settingsAway (int rootNote)
{
    review::TakeSettings settings;
    settings.rootNote = rootNote;
    settings.scale = Scale::harmonicMinor;
    settings.tuningSystem = TuningSystem::just;
    settings.naming = { NoteSpelling::sharps, -2, false };
    settings.chooseYardstick ({ 442.0f, TuningChoice::builtIn (Temperament::vallotti) });
    settings.highestNote = 100;
    return settings;
}

struct TakesFolder
{
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    TakesFolder() { folder.createDirectory(); }
    ~TakesFolder() { folder.deleteRecursively(); }
    juce::File take (const char* name) const
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("not audio, only a name");
        return file;
    }
};
} // namespace

TEST (StoredTakeSettings, ATakeIsReviewedWithTheSettingsItKeepsElseThoseInForce)
{
    const TakesFolder takes;
    const auto inForce = settingsAway (62);
    const auto sungTo = settingsAway (67);

    const auto recordedHere = takes.take ("Take 1.wav");
    ASSERT_TRUE (app::keepWithTake (recordedHere, sungTo));
    EXPECT_EQ (app::settingsFileOf (recordedHere), takes.folder.getChildFile ("Take 1.corvane"));
    EXPECT_EQ (app::reviewSettingsFor (recordedHere, inForce), sungTo);

    const auto fromElsewhere = takes.take ("phone.mp3");
    EXPECT_FALSE (app::settingsFileOf (fromElsewhere).exists());
    EXPECT_EQ (app::reviewSettingsFor (fromElsewhere, inForce), inForce);
    EXPECT_NE (app::reviewSettingsFor (recordedHere, inForce).rootNote, inForce.rootNote);
}

TEST (StoredTakeSettings, TheMelodyKeptWithATakeIsFoundFromItsFolder)
{
    const TakesFolder takes;
    const auto take = takes.take ("Take 2.wav");
    EXPECT_FALSE (app::melodyKeptWith (take).has_value()) << "no settings file";

    auto kept = settingsAway (60);
    ASSERT_TRUE (app::keepWithTake (take, kept));
    EXPECT_FALSE (app::melodyKeptWith (take).has_value()) << "settings without a melody";

    kept.melodyFile = "melodies/scale.mid";
    ASSERT_TRUE (app::keepWithTake (take, kept));
    EXPECT_EQ (app::melodyKeptWith (take), takes.folder.getChildFile ("melodies/scale.mid"));
}
