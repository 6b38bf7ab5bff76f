/*
 * Checks what a host sees of the processor: its defaults, buses, parameters, layouts and the
 * handling of the audio itself. Some tests build the processor directly, others get one from the
 * fixture, set up with a sample rate and channel counts. Blocks are processed in place, so the
 * audio tests keep a copy or use known values to compare with. Where the analysis matters too, it
 * is observed through ProcessorTestAccess. Several tests change state outside the processor, such
 * as the environment or the floating-point control register, and put it back or clear it
 * themselves.
 */
#include "processor/ProcessorFixture.h"

#include "analysis/ChannelChoice.h"
#include "processor/ScopedDenormalFlush.h"
#include "theory/ChoiceIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace testing_support;

TEST (Processor, FreshInstanceDefaults)
{
    // Built without prepareToPlay, so everything below comes from the constructor alone.
    CorvanepluginAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Corvane");
    EXPECT_EQ (processor.latchedRootNote.load(), 60);
    EXPECT_EQ (static_cast<int> (processor.windowSize.load()), 0);
    EXPECT_EQ (static_cast<int> (processor.audioInputSource.load()), 0);
    // 0 is itself a MIDI note number, so the idle value of this one is -1, outside the range 0 to
    // 127.
    EXPECT_EQ (processor.rootNoteRequest.load(), -1);
    EXPECT_EQ (processor.rootStepRequest.load(), 0);
    EXPECT_EQ (processor.inputLevel.load(), static_cast<int> (corvane::InputLevel::silent));
    EXPECT_EQ (static_cast<int> (processor.displayOverride.load()), 0);
    // Zero until a host calls prepareToPlay, so code that divides by the rate must expect it.
    EXPECT_EQ (processor.getCurrentSampleRate(), 0.0);
    EXPECT_EQ (processor.historySeconds.load(), 7.25f);
    EXPECT_EQ (processor.inTuneCents.load(), 15.0f);
    EXPECT_EQ (processor.litBandScale.load(), 1.1f);

    // The parameters hold plain indices; choiceFromIndex turns them into the enum, so these lines
    // also tie each default index to its meaning.
    EXPECT_EQ (corvane::choiceFromIndex<corvane::Scale> (processor.scaleValue), corvane::Scale::major);
    EXPECT_EQ (corvane::choiceFromIndex<corvane::TuningSystem> (processor.tuningSystemValue),
               corvane::TuningSystem::equalTemperament);
    EXPECT_EQ (corvane::choiceFromIndex<corvane::DisplayRange> (processor.displayRangeValue),
               corvane::DisplayRange::twoOctaves);
    EXPECT_EQ (corvane::choiceFromIndex<corvane::NoteSpelling> (processor.noteSpellingValue),
               corvane::NoteSpelling::flats);

    // A reading exists before any audio has arrived, and already carries the same root and scale
    // as the settings above, so a display has something consistent to show.
    const auto reading = processor.latestReading();
    EXPECT_EQ (reading.rootNote, 60);
    EXPECT_FALSE (reading.frequencyHz.has_value());
    EXPECT_FALSE (reading.nearestNote.has_value());
    EXPECT_FALSE (reading.clipping);
    EXPECT_EQ (reading.peak, 0.0f);
    EXPECT_EQ (reading.scale, corvane::Scale::major);
    EXPECT_EQ (processor.latestHistory().count, 0);

    // The thread runs from construction on and does not wait for playback to be prepared.
    EXPECT_TRUE (ProcessorTestAccess::isAnalysisThreadRunning (processor));
    EXPECT_EQ (ProcessorTestAccess::analysisThreadName (processor), "Corvane analysis");
}

TEST (Processor, HostFacingAnswers)
{
    CorvanepluginAudioProcessor processor;
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // Hosts expect at least one program, even from a plug-in that offers none.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");

    // Asserted, since the lines below use the buses by index and a missing one would be a null
    // pointer.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());
    // The side-chain is off at first but would be stereo when switched on. While it is off its
    // channels do not count, which leaves two inputs in total.
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Processor, ChoiceParametersInOrder)
{
    struct Expected
    {
        const char* id;
        const char* name;
        int numChoices;
        int defaultIndex;
        const char* firstChoice;
        const char* lastChoice;
    };
    // Parameter IDs and the order of the choices are what hosts and saved projects refer to, so a
    // failure here means that existing projects could load differently. The default of the scale
    // is index 1, after Chromatic.
    const Expected expected[] = {
        { "tuningSystem", "Tuning System", 2, 0, "Equal Temperament", "Just Intonation" },
        { "scale", "Scale", 26, 1, "Chromatic", "Bebop Dominant" },
        { "displayRange", "Display Range", 3, 0, "Two Octaves", "Two Half Octaves" },
        { "noteSpelling", "Note Spelling", 2, 0, "Flats", "Sharps" },
    };

    CorvanepluginAudioProcessor processor;
    const auto& params = processor.getParameters();
    // Stops the test on a wrong count, because the loop and the scale check below index the list
    // directly.
    ASSERT_EQ (params.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const auto& e = expected[i];
        // The list holds base class pointers; the cast gives access to the choices and returns
        // null for another kind of parameter.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (params[i]);
        ASSERT_NE (choice, nullptr) << e.id;
        EXPECT_EQ (choice->getParameterID(), e.id);
        // The argument is the longest name wanted, set well above the real lengths so that nothing
        // is cut off.
        EXPECT_EQ (choice->getName (100), e.name);
        EXPECT_EQ (choice->getVersionHint(), 1);
        EXPECT_EQ (choice->getLabel(), "");
        // Asserted before the first and last choice are read by index.
        ASSERT_EQ (choice->choices.size(), e.numChoices) << e.id;
        EXPECT_EQ (choice->choices[0], e.firstChoice);
        EXPECT_EQ (choice->choices[e.numChoices - 1], e.lastChoice);
        EXPECT_EQ (choice->getIndex(), e.defaultIndex);
        EXPECT_TRUE (choice->isAutomatable());
    }

    // Every scale label in choice order, since the index is what a saved project stores.
    auto* scale = dynamic_cast<juce::AudioParameterChoice*> (params[1]);
    for (int i = 0; i < corvane::numScales; ++i)
        EXPECT_EQ (scale->choices[i], corvane::scaleNames[static_cast<size_t> (i)]);
}

TEST (Processor, BusLayoutsAcceptedAndRefused)
{
    struct Case
    {
        int mainIn;
        int mainOut;
        int sidechain; // channels; 0 = disabled, -1 = no second bus at all
        bool accepted;
    };
    // Main input and output must both be mono or both stereo, and the side-chain may be missing,
    // disabled, mono or stereo. A disabled main bus is refused on either side, as is anything with
    // three or six channels.
    const Case cases[] = {
        { 1, 1, 0, true },  { 2, 2, 0, true },  { 2, 2, 1, true },  { 2, 2, 2, true },
        { 1, 1, 2, true },  { 1, 1, 1, true },  { 2, 2, -1, true }, { 1, 2, 0, false },
        { 2, 1, 0, false }, { 6, 6, 0, false }, { 2, 2, 6, false }, { 0, 0, 0, false },
        { 0, 2, 0, false }, { 2, 0, 0, false }, { 3, 3, 0, false }, { 2, 2, 3, false },
    };

    CorvanepluginAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channels (c.mainIn));
        // A layout without a second bus is not the same as one whose second bus is disabled, and
        // both have to be accepted.
        if (c.sidechain >= 0)
            layout.inputBuses.add (channels (c.sidechain));
        layout.outputBuses.add (channels (c.mainOut));
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted)
            << c.mainIn << " in, " << c.mainOut << " out, side-chain " << c.sidechain;
    }
}

TEST (Processor, AudioPassesThroughUnchanged)
{
    struct Case
    {
        int mainChannels;
        int sidechainChannels;
    };
    // With the side-chain enabled its channels follow the main ones in the same buffer, and they
    // too must come back as they were.
    for (const auto& c : { Case { 2, 2 }, Case { 2, 0 }, Case { 1, 1 }, Case { 1, 0 }, Case { 2, 1 } })
    {
        auto processor = makeProcessor (48000.0, c.mainChannels, c.sidechainChannels);
        ASSERT_NE (processor, nullptr);
        const auto numChannels = c.mainChannels + c.sidechainChannels;
        ASSERT_EQ (processor->getTotalNumInputChannels(), numChannels);

        // A fixed seed gives the same noise on every run, so a failure can be repeated.
        juce::Random random (42);
        juce::AudioBuffer<float> buffer (numChannels, 333);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        juce::AudioBuffer<float> original (buffer);

        // Choosing which bus is analysed must have no effect on the sound. The buffer is not
        // refilled between the two rounds, so a change made in the first would still show in the
        // second.
        for (int source : { 0, 1 })
        {
            processor->audioInputSource = corvane::settings::AudioInputSource { source };
            process (*processor, buffer);
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << "channel " << ch;
        }
    }
}

TEST (Processor, OnlyTheStandaloneAppSilencesItsOutputAndOnlyUntilMonitoringIsOn)
{
    // In the app the input is a microphone and the output the speakers; in a host the output
    // is the track's, which must pass through untouched. The analysis hears the input either way.
    using Type = juce::AudioProcessor::WrapperType;
    struct Case
    {
        Type type;
        bool passesThrough;
    };
    for (const auto& c : { Case { Type::wrapperType_Undefined, true }, Case { Type::wrapperType_VST3, true },
                           Case { Type::wrapperType_LV2, true }, Case { Type::wrapperType_Standalone, false } })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (c.type));
        // The wrapper type is settled while the processor is built, and the initial state of the
        // pass-through follows from it.
        auto processor = makeProcessorAs (c.type);
        ASSERT_NE (processor, nullptr);
        ASSERT_EQ (processor->wrapperType, c.type);
        // Keeps both blocks in the queue until they are counted below.
        ProcessorTestAccess::stopAnalysisThread (*processor);
        EXPECT_EQ (processor->passesInputThrough.load(), c.passesThrough);

        juce::AudioBuffer<float> original (2, 512);
        // The second channel is the same wave seven samples on, so samples taken from the wrong
        // channel would not match.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                original.setSample (ch, i, 0.5f * std::sin (0.05f * static_cast<float> (i + 7 * ch)));

        // For the standalone app this runs once silenced and once monitored. For the other types
        // both rounds pass the audio through, which keeps the number of queued samples the same
        // for every row.
        for (const auto monitoring : { c.passesThrough, true })
        {
            processor->passesInputThrough = monitoring;
            // A new copy for each round, since the silenced round leaves only zeros in the buffer.
            auto buffer = original;
            process (*processor, buffer);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), monitoring ? original.getSample (ch, i) : 0.0f)
                        << "channel " << ch << ", sample " << i << (monitoring ? ", monitoring" : "");
        }

        // Both blocks reached the analysis as they came in, the silenced one included.
        ASSERT_EQ (ProcessorTestAccess::pendingSamples (*processor), 1024);
        // Two blocks of 512 are only half a frame, so the samples are gathered but not analysed
        // and can be read from the start of the frame.
        ProcessorTestAccess::useTimeSlice (*processor);
        ASSERT_EQ (ProcessorTestAccess::frameFill (*processor), 1024);
        const auto* frame = ProcessorTestAccess::frame (*processor);
        const auto channel = ProcessorTestAccess::analysedChannel (*processor);
        // The same block was played twice, so position 512 must hold its first sample again. Had
        // the output been cleared before the capture, the first half would be zeros for the
        // standalone app.
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (frame[i], original.getSample (channel, i % 512)) << "sample " << i;
    }
}

TEST (Processor, ClearsOutputChannelsBeyondTheInputs)
{
    // A host may hand a buffer wider than the inputs; the extra channels must not leak
    // whatever the host left in them.
    auto processor = makeProcessor (48000.0, 1, 0);
    // One input channel, but three in the buffer. Each starts at its own level, 0.25, 0.5 and
    // 0.75, so a channel that was left alone or copied can be told from a cleared one.
    juce::AudioBuffer<float> buffer (3, 64);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.25f * static_cast<float> (ch + 1));

    process (*processor, buffer);
    for (int i = 0; i < 64; ++i)
    {
        // The channel that does have an input must not be cleared along with the others.
        EXPECT_EQ (buffer.getSample (0, i), 0.25f);
        EXPECT_EQ (buffer.getSample (1, i), 0.0f);
        EXPECT_EQ (buffer.getSample (2, i), 0.0f);
    }
}

// Denormals are flushed while a block is processed, and the host's floating-point mode is
// exactly as it was afterwards, whatever it was. The flush is seen through the channel choice:
// a channel of denormals has no energy when they are flushed, so the silent channel the
// processor heard before keeps the analysis.
TEST (Processor, FlushesDenormalsDuringABlockAndRestoresTheHostsMode)
{
    // Without flush bits the modes below would all be equal and there would be nothing to observe.
    if (ScopedDenormalFlush::flushBits == 0)
        GTEST_SKIP() << "no denormal control on this architecture";

    const auto original = ScopedDenormalFlush::readControlRegister();
    // A mode with every flush bit off and all other bits as the thread had them, so rounding and
    // exception settings stay as they are.
    const auto without = original & ~ScopedDenormalFlush::flushBits;
    // In two's complement, x & (~x + 1) keeps only the lowest bit that is set: 1100 gives 0100.
    // Where flushing takes more than one bit, this makes a host mode with just one of them on.
    const auto lowestBit = ScopedDenormalFlush::flushBits & (~ScopedDenormalFlush::flushBits + 1);
    // Off, fully on and partly on. Code that simply switched the flush off after the block would
    // pass the first mode and fail the others.
    for (const auto hostMode : { without, without | ScopedDenormalFlush::flushBits, without | lowestBit })
    {
        // A new processor for every mode, so the choice starts from channel 0 each time.
        auto processor = makeProcessor (48000.0, 2, 0);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        // About 1.4e-42, well below the smallest normal float of about 1.2e-38. Channel 0 stays at
        // exact zero, so any energy counted in channel 1 would win.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (1, i, std::numeric_limits<float>::denorm_min() * 1000.0f);

        ScopedDenormalFlush::writeControlRegister (hostMode);
        process (*processor, buffer);
        // Read straight after the block, before other code can touch the register.
        const auto after = ScopedDenormalFlush::readControlRegister();
        // The test's own mode comes back before any check runs, so a failure cannot leave the rest
        // of the run in a changed mode.
        ScopedDenormalFlush::writeControlRegister (original);

        EXPECT_EQ (after, hostMode) << "the host's mode was " << std::hex << hostMode;
        EXPECT_EQ (ProcessorTestAccess::analysedChannel (*processor), 0) << "denormals counted as energy";
    }

    // Without the flush the same block does move the choice, so the check above can fail.
    const auto denormals = std::vector<float> (256, std::numeric_limits<float>::denorm_min() * 1000.0f);
    const auto silence = std::vector<float> (256, 0.0f);
    const float* channels[] = { silence.data(), denormals.data() };
    // Calls the channel choice directly, outside the processor and its flush, with the flush bits
    // off.
    ScopedDenormalFlush::writeControlRegister (without);
    EXPECT_EQ (corvane::chooseAnalysedChannel (channels, 2, 256, 0), 1);
    ScopedDenormalFlush::writeControlRegister (original);
}

TEST (Processor, ProfileSpinSwitchIsReadAtConstruction)
{
    struct Case
    {
        const char* value; // nullptr: unset
        double expectedSeconds;
    };
    // The variable is in milliseconds and the member in seconds: 2.5 becomes 0.0025. Values that
    // are not positive finite numbers give 0.
    const Case cases[] = {
        { "2.5", 0.0025 }, { "  40", 0.04 }, { "1e1", 0.01 },  { "0", 0.0 },     { "-3", 0.0 },
        { "abc", 0.0 },    { "", 0.0 },      { nullptr, 0.0 }, { "1e999", 0.0 },
    };
    for (const auto& c : cases)
    {
        // A null value cannot be passed to setenv, so the unset case needs its own call.
        if (c.value == nullptr)
            unsetenv ("CORVANE_PROFILE_SPIN_MS");
        else
            setenv ("CORVANE_PROFILE_SPIN_MS", c.value, 1);

        CorvanepluginAudioProcessor processor;
        // Cleared at once, so the value checked next can only come from the constructor.
        unsetenv ("CORVANE_PROFILE_SPIN_MS");
        EXPECT_DOUBLE_EQ (processor.profileSpinSeconds, c.expectedSeconds) << (c.value ? c.value : "unset");

        // Read once: a later change does not reach a processor that exists already.
        setenv ("CORVANE_PROFILE_SPIN_MS", "7", 1);
        // Had the variable been read again, this would be 0.007 for every row.
        EXPECT_DOUBLE_EQ (processor.profileSpinSeconds, c.expectedSeconds);
        unsetenv ("CORVANE_PROFILE_SPIN_MS");
    }
}

TEST (Processor, PrepareToPlayOnlyStoresTheSampleRate)
{
    // The fixture has already prepared the processor at this rate, as the next check shows.
    auto processor = makeProcessor (44100.0);
    EXPECT_EQ (processor->getCurrentSampleRate(), 44100.0);
    // A second call without releaseResources in between must simply replace the rate.
    processor->prepareToPlay (96000.0, 128);
    EXPECT_EQ (processor->getCurrentSampleRate(), 96000.0);
    // Releasing keeps the last rate and does not go back to the 0 of a new processor.
    processor->releaseResources();
    EXPECT_EQ (processor->getCurrentSampleRate(), 96000.0);
}
