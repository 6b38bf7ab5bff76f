/*
 * Checks how saved state is read and written, without a processor. XML text is packed into the
 * binary block a host stores, and the reader answers with a valid tree if it takes the block or an
 * invalid one if it refuses it. Single settings are then read from a tree or stored in one. An
 * unusable block is refused whole, while an unusable setting in a good block falls back to its
 * default alone.
 */
#include "processor/StateBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace settings = corvane::settings;

namespace
{
// Text that does not parse gives an empty block, which the reader refuses anyway, so a case meant
// to be refused for its content needs text that parses.
juce::MemoryBlock blockOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (const auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

juce::ValueTree read (const juce::MemoryBlock& block,
                      const juce::Array<juce::AudioProcessorParameter*>& parameters = {})
{
    return StateBlock::read (block.getData(), static_cast<int> (block.getSize()), parameters);
}

// Makes children + 1 elements, counting the root. The ids run from p0 upwards without repeats.
juce::String withChildren (int children)
{
    juce::String text ("<CorvaneState>");
    for (int i = 0; i < children; ++i)
        text << "<PARAM id=\"p" << i << "\" value=\"0\"/>";
    return text + "</CorvaneState>";
}
} // namespace

TEST (StateBlock, ReadsOurDocumentAndRefusesAnythingElseWhole)
{
    EXPECT_TRUE (read (blockOf (R"(<CorvaneState windowSize="1"/>)")).isValid());
    EXPECT_FALSE (read (blockOf (R"(<SomeoneElsesState windowSize="1"/>)")).isValid());
    EXPECT_FALSE (read (blockOf (R"(<CorvaneState windowSize="1" windowSize="0"/>)")).isValid())
        << "a repeated property would restore one value and save another";
    EXPECT_FALSE (read ({}).isValid());

    // The size of 18 leaves out the closing zero, so the block ends with its last letter.
    const juce::MemoryBlock notXml ("not a state at all", 18);
    EXPECT_FALSE (read (notXml).isValid());
}

TEST (StateBlock, CountsTheElementsThatEveryParameterAddsOnceInForce)
{
    // The root and its children up to the limit are taken; one more is refused.
    const auto limit = StateBlock::mostStateElements;
    EXPECT_TRUE (read (blockOf (withChildren (limit - 1))).isValid());
    EXPECT_FALSE (read (blockOf (withChildren (limit))).isValid());

    // A parameter no child names gets an element of its own when the tree is put in force.
    juce::AudioParameterFloat unnamed { juce::ParameterID { "unnamed", 1 }, "Unnamed", 0.0f, 1.0f, 0.0f };
    juce::AudioParameterFloat named { juce::ParameterID { "p0", 1 }, "Named", 0.0f, 1.0f, 0.0f };
    // The root and limit - 1 children already fill the limit. The unnamed parameter would add one
    // element and tips it over; the named one is there as child p0 and adds nothing.
    EXPECT_FALSE (read (blockOf (withChildren (limit - 1)), { &unnamed }).isValid());
    EXPECT_TRUE (read (blockOf (withChildren (limit - 1)), { &named }).isValid());
}

TEST (StateBlock, ASettingOutsideWhatItAcceptsOrUnreadableFallsBackToItsDefault)
{
    struct Case
    {
        const char* attribute;
        int restored;
    };
    // Values outside 36 to 78 give the default, not the nearest end. Only a leading number is
    // read, so 52 is found before the word after it, while C4 starts with none.
    const std::vector<Case> cases {
        { "", settings::latchedRootNote.defaultValue },
        { R"(latchedRootNote="36")", 36 },
        { R"(latchedRootNote="78")", 78 },
        { R"(latchedRootNote="35")", settings::latchedRootNote.defaultValue },
        { R"(latchedRootNote="79")", settings::latchedRootNote.defaultValue },
        { R"(latchedRootNote=" +52 semitones")", 52 },
        { R"(latchedRootNote="C4")", settings::latchedRootNote.defaultValue },
    };
    for (const auto& c : cases)
    {
        const auto state = read (blockOf (juce::String ("<CorvaneState ") + c.attribute + "/>"));
        ASSERT_TRUE (state.isValid()) << c.attribute;
        EXPECT_EQ (StateBlock::restoredSetting (state, settings::latchedRootNote), c.restored) << c.attribute;
    }

    juce::ValueTree saved ("CorvaneState");
    StateBlock::store (saved, settings::windowSize, 1);
    EXPECT_EQ (StateBlock::restoredSetting (saved, settings::windowSize), 1);
}

TEST (StateBlock, ASettingSavedOnlyAwayFromItsDefaultLeavesTheTreeAtIt)
{
    // On a tree that holds the setting (from a restore), at its place among the others.
    juce::ValueTree state ("CorvaneState");
    state.setProperty ("latchedRootNote", 60, nullptr);
    state.setProperty ("highestNote", 90, nullptr);
    state.setProperty ("windowSize", 0, nullptr);

    StateBlock::storeUnlessDefault (state, settings::highestNote, 96);
    // The index tells a change in place from a removal followed by an append, which would put the
    // setting at 2.
    EXPECT_EQ (state.getPropertyName (1).toString(), "highestNote") << "changes value in its place";
    EXPECT_EQ (StateBlock::restoredSetting (state, settings::highestNote), 96);

    StateBlock::storeUnlessDefault (state, settings::highestNote, settings::highestNote.defaultValue);
    EXPECT_FALSE (state.hasProperty ("highestNote"));
    EXPECT_EQ (state.getNumProperties(), 2);
    EXPECT_EQ (StateBlock::restoredSetting (state, settings::highestNote), settings::highestNote.defaultValue);

    StateBlock::storeUnlessDefault (state, settings::highestNote, settings::highestNote.defaultValue);
    EXPECT_FALSE (state.hasProperty ("highestNote")) << "absent stays absent";

    StateBlock::storeUnlessDefault (state, settings::highestNote, 108);
    EXPECT_EQ (state.getPropertyName (2).toString(), "highestNote") << "appended when new";
    EXPECT_EQ (StateBlock::restoredSetting (state, settings::highestNote), 108);

    // The checks above use defaultValue and would follow a change to it; these literals do not.
    // States already saved depend on them: under a new key their value would not be found, and a
    // narrower range would turn some values into the default.
    EXPECT_EQ (settings::highestNote.key, "highestNote");
    EXPECT_EQ (settings::highestNote.lowest, 84);
    EXPECT_EQ (settings::highestNote.highest, 108);
    EXPECT_EQ (settings::highestNote.defaultValue, 84);
}
