/*
 * Checks that reference pitch, tuning, transposition and key spelling survive the trip through a
 * plug-in's saved state block. The helpers save, restore and unpack that block or build one with
 * chosen attributes, and the tests compare a processor's settings before and after. A fresh
 * processor supplies the baseline, so a setting at its default must leave the saved text identical
 * to that of an untouched instance. Further tests cover malformed attributes, the link between the
 * tuning system parameter and the chosen tuning, and settings staged from a string.
 */
#include "processor/YardstickState.h"
#include "processor/ProcessorFixture.h"
#include "theory/ScalaFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

using namespace testing_support;

namespace
{
juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// JUCE's copyXmlToBinary puts eight bytes, a magic number and a length, before the XML text and
// one zero byte after it. Skipping 8 and dropping 9 leaves the text alone, so a 109-byte block
// gives 100 characters. The block must hold at least 9 bytes, or the unsigned subtraction wraps.
std::string blockText (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

/** A saved default state with extra attributes on its root. */
juce::MemoryBlock stateWith (const std::vector<std::pair<const char*, juce::String>>& attributes)
{
    CorvanepluginAudioProcessor processor;
    auto state = processor.parameters.copyState();
    // Writing straight to the tree bypasses the setters of the settings, so a malformed value
    // reaches the restoring code exactly as given. A key that is already present is overwritten.
    for (const auto& [key, value] : attributes)
        state.setProperty (key, value, nullptr);
    juce::MemoryBlock block;
    processor.copyXmlToBinary (*state.createXml(), block);
    return block;
}

// Assigning an index to a JUCE choice parameter notifies the host and listeners when the index
// differs from the current one. Assigning the current index does nothing, so a test of a change
// has to pass a different one.
void setTuningSystem (CorvanepluginAudioProcessor& processor, int index)
{
    *dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("tuningSystem")) = index;
}

// Built once, before the tests run, by the project's own writer, so the Scala case covers writing
// a file, parsing it and storing it in the state.
const std::string scalaText =
    corvane::writeScalaFile (corvane::temperamentFromC (corvane::Temperament::vallotti), "A Vallotti of my own");
} // namespace

TEST (YardstickState, EverySettingRoundTripsAndItsDefaultLeavesTheBlockAsBefore)
{
    CorvanepluginAudioProcessor untouched;
    const auto defaultText = blockText (save (untouched));

    using Settings = corvane::YardstickSettings;
    // The setters are plain function pointers, so a case's lambda cannot capture anything and has
    // to build its value inside its own body.
    struct Case
    {
        const char* what;
        void (*set) (Settings&);
        void (*reset) (Settings&);
    };
    const Case cases[] = {
        { "reference pitch", [] (Settings& s) { s.setReferencePitch (415.3f); },
          [] (Settings& s) { s.setReferencePitch (440.0f); } },
        { "temperament",
          [] (Settings& s) { s.setTuning (corvane::TuningChoice::builtIn (corvane::Temperament::kirnbergerIII)); },
          [] (Settings& s) { s.setTuning (std::nullopt); } },
        { "temperament from G",
          [] (Settings& s)
          {
              // Pitch classes count semitones up from C, so 7 is G. The anchor differs from the
              // plain temperament case and has to be stored along with the temperament.
              auto tuning = corvane::TuningChoice::builtIn (corvane::Temperament::pythagorean);
              tuning.anchorPitchClass = 7;
              s.setTuning (tuning);
          },
          [] (Settings& s) { s.setTuning (std::nullopt); } },
        { "Scala file",
          [] (Settings& s) {
              s.setTuning (
                  std::get<corvane::TuningChoice> (corvane::TuningChoice::fromScalaFile (scalaText, "mine.scl")));
          },
          [] (Settings& s) { s.setTuning (std::nullopt); } },
        { "transposition", [] (Settings& s) { s.setTransposition (-12); },
          [] (Settings& s) { s.setTransposition (0); } },
        { "spell for the key", [] (Settings& s) { s.setSpellForKey (true); },
          [] (Settings& s) { s.setSpellForKey (false); } },
    };
    for (const auto& c : cases)
    {
        CorvanepluginAudioProcessor saved;
        c.set (saved.yardstick);
        const auto block = save (saved);
        // Without this check, a setter that changed nothing would still pass the comparisons
        // below, since two default processors are equal.
        EXPECT_NE (blockText (block), defaultText) << c.what;

        // A second instance starts from defaults, so whatever matches the saved one must have come
        // through the block.
        CorvanepluginAudioProcessor restored;
        restore (restored, block);
        EXPECT_EQ (restored.yardstick.choice(), saved.yardstick.choice()) << c.what;
        EXPECT_EQ (restored.yardstick.yardstick(), saved.yardstick.yardstick()) << c.what;
        EXPECT_EQ (restored.noteNaming(), saved.noteNaming()) << c.what;

        // Back at its default, a setting leaves nothing behind, also in a restored instance.
        c.reset (restored.yardstick);
        EXPECT_EQ (blockText (save (restored)), defaultText) << c.what;
    }
}

TEST (YardstickState, EachMalformedAttributeFallsBackAloneAndTheRestRestores)
{
    struct Case
    {
        const char* key;
        juce::String value;
    };
    // The first two pitches are plain numbers that are refused for their size, while "442Hz" and
    // "2.5" start with a usable number and must not be accepted in part.
    const Case cases[] = {
        { YardstickState::referencePitchKey, "379.9" },
        { YardstickState::referencePitchKey, "480.1" },
        { YardstickState::referencePitchKey, "nan" },
        { YardstickState::referencePitchKey, "442Hz" },
        { YardstickState::temperamentKey, "Werckmeister IV" },
        { YardstickState::scalaFileKey, "! nothing\n" },
        { YardstickState::transpositionKey, "25" },
        { YardstickState::transpositionKey, "2.5" },
        { YardstickState::spellForKeyKey, "yes" },
    };
    for (const auto& c : cases)
    {
        // Every other setting valid, the one under test malformed.
        std::vector<std::pair<const char*, juce::String>> attributes { { YardstickState::referencePitchKey, "442.0" },
                                                                       { YardstickState::temperamentKey, "Vallotti" },
                                                                       { YardstickState::tuningAnchorKey, "D" },
                                                                       { YardstickState::transpositionKey, "2" },
                                                                       { YardstickState::spellForKeyKey, "1" } };
        // The temperament entry is second in the list above, so reordering the list breaks this
        // erase. With a valid temperament left in, a missing tuning could not be put down to the
        // broken Scala text. The anchor D stays, which also shows that an anchor alone makes no
        // tuning.
        if (juce::String (c.key) == YardstickState::scalaFileKey)
            attributes.erase (attributes.begin() + 1);
        for (auto& attribute : attributes)
            if (juce::String (attribute.first) == c.key)
                attribute.second = c.value;
        // The Scala key is not in the list of valid settings, so its case finds nothing to replace
        // and is appended here.
        if (std::none_of (attributes.begin(), attributes.end(),
                          [&c] (const auto& a) { return juce::String (a.first) == c.key; }))
            attributes.emplace_back (c.key, c.value);

        CorvanepluginAudioProcessor processor;
        restore (processor, stateWith (attributes));
        const auto choice = processor.yardstick.choice();
        const juce::String key (c.key);
        // For "379.9" the pitch falls back to 440 while the tuning, transposition 2 and key
        // spelling still restore. For "25" the pitch stays 442 and the transposition alone drops
        // to 0.
        EXPECT_EQ (choice.a4Hz, key == YardstickState::referencePitchKey ? 440.0f : 442.0f) << c.key << '=' << c.value;
        const auto tuningBroken = key == YardstickState::temperamentKey || key == YardstickState::scalaFileKey;
        // A failed ASSERT leaves the whole test, so the remaining cases would not run.
        ASSERT_EQ (choice.tuning.has_value(), ! tuningBroken) << c.key << '=' << c.value;
        if (choice.tuning)
        {
            EXPECT_EQ (choice.tuning->anchorPitchClass, std::optional<int> { 2 }) << c.key;
        }
        EXPECT_EQ (processor.yardstick.transposition(), key == YardstickState::transpositionKey ? 0 : 2) << c.key;
        EXPECT_EQ (processor.yardstick.spellsForKey(), key != YardstickState::spellForKeyKey) << c.key;
    }
}

TEST (YardstickState, AChangeOfTheTuningSystemClearsTheTuningButARestoreKeepsItsOwn)
{
    CorvanepluginAudioProcessor processor;
    processor.yardstick.setTuning (corvane::TuningChoice::builtIn (corvane::Temperament::werckmeisterIII));
    ASSERT_TRUE (processor.plotChoices().yardstick.tuning.has_value());

    setTuningSystem (processor, 1); // as host automation would
    // The tuning has to be gone from the choices used for plotting as well as from the settings
    // themselves, and the next save must not write it again.
    EXPECT_FALSE (processor.plotChoices().yardstick.tuning.has_value());
    EXPECT_FALSE (processor.yardstick.choice().tuning.has_value());
    EXPECT_EQ (blockText (save (processor)).find ("temperament"), std::string::npos);

    // A state whose tuning system differs from the one in force brings its tuning with it.
    processor.yardstick.setTuning (corvane::TuningChoice::builtIn (corvane::Temperament::vallotti));
    CorvanepluginAudioProcessor other;
    other.yardstick.setTuning (corvane::TuningChoice::builtIn (corvane::Temperament::pythagorean));
    const auto block = save (other); // tuning system 0, Pythagorean
    // The processor is at tuning system 1 with Vallotti, and the block holds system 0 with
    // Pythagorean. Restoring therefore changes the parameter, which cleared the tuning above, yet
    // the incoming tuning must survive. The two temperaments differ so that a leftover Vallotti
    // would fail.
    restore (processor, block);
    ASSERT_TRUE (processor.yardstick.choice().tuning.has_value());
    EXPECT_EQ (processor.yardstick.choice().tuning->temperament, corvane::Temperament::pythagorean);
    EXPECT_TRUE (processor.plotChoices().yardstick.tuning.has_value());
}

TEST (YardstickState, TheScreenshotStagesAYardstickGivenAsAttributes)
{
    CorvanepluginAudioProcessor processor;
    DemonstrationStage& stage = processor;
    // Entries are split at semicolons, with or without a space after them. "nonsense" has no value
    // and is ignored, and "transposition2=5" must not be taken for "transposition", which would
    // give 5 instead of the expected 2.
    stage.stageYardstick ("referencePitch=442.0; temperament=Werckmeister III;tuningAnchor=D;transposition=2;"
                          "spellForKey=1;nonsense;transposition2=5");
    const auto choice = processor.yardstick.choice();
    EXPECT_EQ (choice.a4Hz, 442.0f);
    // ASSERT rather than EXPECT, because the next lines dereference the optional.
    ASSERT_TRUE (choice.tuning.has_value());
    EXPECT_EQ (choice.tuning->temperament, corvane::Temperament::werckmeisterIII);
    EXPECT_EQ (choice.tuning->anchorPitchClass, std::optional<int> { 2 });
    EXPECT_EQ (processor.noteNaming(), (corvane::NoteNaming { corvane::NoteSpelling::flats, 2, true }));

    // The defaults put it all back.
    stage.applyDefaultSettings();
    // Comparing with value-initialised objects covers all the fields their equality looks at,
    // including the tuning, which must be empty again.
    EXPECT_EQ (processor.yardstick.choice(), corvane::YardstickChoice {});
    EXPECT_EQ (processor.noteNaming(), corvane::NoteNaming {});
}
