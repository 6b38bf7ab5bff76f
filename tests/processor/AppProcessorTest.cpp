#include "processor/ProcessorFixture.h"

#include "theory/ChoiceIndex.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
void setChoice (CorvanepluginAudioProcessor& processor, const char* id, int index)
{
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id));
    ASSERT_NE (parameter, nullptr) << id;
    *parameter = index;
}

/** A processor with every setting a take stores away from its default. */
std::unique_ptr<CorvanepluginAudioProcessor> makeCustomisedProcessor()
{
    auto processor = makeProcessorAs (juce::AudioProcessor::wrapperType_Standalone);
    setChoice (*processor, "tuningSystem", 1);
    setChoice (*processor, "scale", 7);
    setChoice (*processor, "noteSpelling", 1);
    processor->setHighestNote (100);
    processor->rootNoteRequest = 65;
    processSilence (*processor, 8);
    processor->yardstick.setReferencePitch (442.0f);
    processor->yardstick.setTuning (corvane::TuningChoice::builtIn (corvane::Temperament::werckmeisterIII));
    processor->yardstick.setTransposition (-2);
    processor->yardstick.setSpellForKey (true);
    return processor;
}
} // namespace

TEST (AppProcessor, TheSettingsInForceAtStartAreATakesDefaults)
{
    auto processor = makeProcessorAs (juce::AudioProcessor::wrapperType_Standalone);
    const corvane::app::AppProcessor& app = *processor;
    EXPECT_EQ (app.settingsInForce(), corvane::review::TakeSettings {});
}

TEST (AppProcessor, TheSettingsInForceAreEachOfTheProcessorsOwn)
{
    auto processor = makeCustomisedProcessor();
    const corvane::app::AppProcessor& app = *processor;
    const auto inForce = app.settingsInForce();

    EXPECT_EQ (inForce.rootNote, 65);
    EXPECT_EQ (inForce.tuningSystem, corvane::choiceFromIndex<corvane::TuningSystem> (processor->tuningSystemValue));
    EXPECT_EQ (inForce.scale, corvane::choiceFromIndex<corvane::Scale> (processor->scaleValue));
    EXPECT_EQ (inForce.naming.spelling, corvane::NoteSpelling::sharps);
    EXPECT_EQ (inForce.yardstickChoice(), processor->yardstick.choice());
    EXPECT_EQ (inForce.yardstick, processor->yardstick.yardstick()) << "measured as chosen";
    EXPECT_FLOAT_EQ (inForce.yardstick.a4Hz, 442.0f);
    EXPECT_TRUE (inForce.yardstick.tuning.has_value());
    EXPECT_EQ (inForce.naming.transposition, -2);
    EXPECT_TRUE (inForce.naming.spellForKey);
    EXPECT_EQ (inForce.highestNote, 100);
    EXPECT_TRUE (inForce.melodyFile.empty()) << "a melody is the take's, never the processor's";
    EXPECT_NE (inForce.scale, corvane::review::TakeSettings {}.scale);
    EXPECT_NE (inForce.tuningSystem, corvane::review::TakeSettings {}.tuningSystem);

    EXPECT_EQ (app.yardstickInForce(), processor->yardstick.yardstick())
        << "the drone is tuned to what the plot measures against";
}

TEST (AppProcessor, MonitoringDecidesWhetherTheOutputCarriesTheInput)
{
    auto processor = makeProcessorAs (juce::AudioProcessor::wrapperType_Standalone);
    corvane::app::AppProcessor& app = *processor;
    for (const auto monitoring : { true, false, true })
    {
        app.passInputThrough (monitoring);
        juce::AudioBuffer<float> buffer (2, 64);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (channel, i, 0.25f);
        process (*processor, buffer);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 10), monitoring ? 0.25f : 0.0f) << monitoring;
        EXPECT_FLOAT_EQ (buffer.getSample (1, 63), monitoring ? 0.25f : 0.0f) << monitoring;
    }
}
