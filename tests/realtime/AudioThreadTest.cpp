#include "GuiTestSupport.h"
#include "OpenGLComponent.h"
#include "processor/ProcessorFixture.h"
#include "realtime/RealtimeWatch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace testing_support;

namespace
{
juce::MidiBuffer midiTraffic (int blockLength, int seed)
{
    juce::MidiBuffer midi;
    juce::Random random (seed);
    const auto last = std::max (0, blockLength - 1);
    for (int i = 0; i < 6; ++i)
    {
        const auto note = random.nextInt (128);
        midi.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (16), note,
                                                  static_cast<juce::uint8> (1 + random.nextInt (127))),
                       random.nextInt (last + 1));
        midi.addEvent (juce::MidiMessage::noteOff (1, note), random.nextInt (last + 1));
    }
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 123, 0), last);
    midi.addEvent (juce::MidiMessage::controllerEvent (4, 120, 0), last);
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, 0.0f), 0); // velocity 0: a note-off
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), last);
    return midi;
}

void fillWithSignal (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto frequency = 100.0f + 150.0f * static_cast<float> (ch + seed % 5);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (
                ch, i, 0.4f * std::sin (0.01f * frequency * static_cast<float> (i)) + 0.05f * random.nextFloat());
    }
}
} // namespace

TEST (RealtimeWatch, SeesAllocationsAndLocks)
{
    realtime::ScopedWatch watch;
    {
        std::vector<int> values (100);
        std::mutex mutex;
        std::lock_guard<std::mutex> lock (mutex);
        juce::String text ("not a short string, so it goes to the heap");
        text << 42;
    }
    const auto counts = watch.counts();
    EXPECT_GE (counts.allocations, 2);
    EXPECT_GE (counts.deallocations, 2);
    EXPECT_EQ (counts.locks, 1);
    EXPECT_FALSE (counts.isClean());
}

TEST (RealtimeWatch, TellsOwnAllocationsFromThoseOfSharedLibraries)
{
    const auto measure = [] (const std::function<void()>& work)
    {
        realtime::startWatchingThisThread();
        work();
        return realtime::stopWatchingThisThread();
    };

    const auto own = measure (
        []
        {
            auto block = std::make_unique<std::array<char, 100>>();
            *static_cast<volatile char*> (block->data()) = 1;
        });
    EXPECT_EQ (own.allocations, 1);
    EXPECT_EQ (own.ownAllocations, 1) << "new, called from this executable";

    const auto viaMalloc = measure (
        []
        {
            juce::HeapBlock<char> block (100);
            *static_cast<volatile char*> (block.get()) = 1; // used, so the compiler keeps it
        });
    EXPECT_EQ (viaMalloc.ownAllocations, 1) << "malloc, called from JUCE compiled in";

    // This constructor is compiled into the shared C++ library, which calls new for the text.
    const auto foreign = measure ([] { std::runtime_error error ("a message that has to be copied somewhere"); });
    EXPECT_EQ (foreign.allocations, 1);
    EXPECT_EQ (foreign.ownAllocations, 0) << "new, called from the shared C++ library";
}

TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    struct Layout
    {
        int mainChannels;
        int sidechainChannels;
    };
    const Layout layouts[] = { { 2, 0 }, { 2, 2 }, { 1, 0 }, { 1, 1 }, { 2, 1 } };
    const int blockLengths[] = { 1, 2, 3, 17, 64, 256, 511, 512, 1024, 2048, 4096 };

    for (const auto& layout : layouts)
    {
        auto processor = makeProcessor (48000.0, layout.mainChannels, layout.sidechainChannels, 4096);
        ASSERT_NE (processor, nullptr);
        const auto numChannels = layout.mainChannels + layout.sidechainChannels;

        for (const auto length : blockLengths)
        {
            for (int source : { 0, 1 })
            {
                // Everything a block needs is made before the watch starts, as a host would.
                std::vector<juce::AudioBuffer<float>> buffers;
                std::vector<juce::MidiBuffer> midi;
                for (int block = 0; block < 12; ++block)
                {
                    buffers.emplace_back (numChannels, length);
                    fillWithSignal (buffers.back(), block + length);
                    midi.push_back (block % 3 == 0 ? juce::MidiBuffer {} : midiTraffic (length, block));
                }
                processor->audioInputSource = corvane::settings::AudioInputSource { source };

                realtime::Counts counts;
                {
                    realtime::ScopedWatch watch;
                    for (size_t block = 0; block < buffers.size(); ++block)
                    {
                        processor->rootStepRequest += (block % 2 == 0) ? 1 : -1;
                        processor->rootNoteRequest = 40 + static_cast<int> (block);
                        processor->processBlock (buffers[block], midi[block]);
                    }
                    counts = watch.counts();
                }
                EXPECT_TRUE (counts.isClean())
                    << numChannels << " channels, blocks of " << length << ", source " << source << ": "
                    << counts.allocations << " allocations, " << counts.deallocations << " frees, " << counts.locks
                    << " locks, " << counts.waits << " waits";
            }
        }
    }
}

TEST (AudioThread, FullFifoPathNeitherAllocatesNorLocks)
{
    auto processor = makeProcessor (48000.0, 2, 2, 4096);
    ProcessorTestAccess::stopAnalysisThread (*processor);
    juce::AudioBuffer<float> buffer (4, 4096);
    fillWithSignal (buffer, 3);
    juce::MidiBuffer midi;

    realtime::ScopedWatch watch;
    for (int block = 0; block < 20; ++block) // 80k samples into a 32k FIFO
        processor->processBlock (buffer, midi);
    const auto counts = watch.counts();

    EXPECT_TRUE (counts.isClean()) << counts.allocations << " allocations, " << counts.locks << " locks";
    EXPECT_EQ (ProcessorTestAccess::pendingSamples (*processor), CorvanepluginAudioProcessor::fifoCapacity - 1);
}

TEST (AnalysisThread, FrameAnalysisNeitherAllocatesNorLocks)
{
    // Every rate with the highest note at C6 and at C8 (which 8 kHz caps), and one with it
    // changed from frame to frame.
    struct Case
    {
        double sampleRate;
        int highestNote;
        bool changing;
    };
    std::vector<Case> cases;
    for (const double sampleRate : { 0.0, 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int highestNote : { corvane::defaultHighestNote, corvane::highestNoteChoices.last })
            cases.push_back ({ sampleRate, highestNote, false });
    cases.push_back ({ 48000.0, corvane::defaultHighestNote, true });

    for (const auto& [sampleRate, highestNote, changing] : cases)
    {
        SCOPED_TRACE (highestNote);
        auto processor = makeProcessor (sampleRate > 0.0 ? sampleRate : 48000.0, 1, 0, 2048);
        processor->prepareToPlay (sampleRate, 2048);
        processor->setHighestNote (highestNote);
        ProcessorTestAccess::stopAnalysisThread (*processor);

        juce::AudioBuffer<float> buffer (1, 2048);
        juce::MidiBuffer midi;
        int slices = 0;
        realtime::Counts counts;
        for (int frame = 0; frame < 8; ++frame)
        {
            fillWithSignal (buffer, frame);
            if (frame % 4 == 3)
                buffer.clear();
            processor->processBlock (buffer, midi);
            if (changing)
                processor->setHighestNote (corvane::defaultHighestNote + 3 * frame);

            realtime::ScopedWatch watch;
            while (ProcessorTestAccess::useTimeSlice (*processor) == 0)
                ++slices;
            const auto frameCounts = watch.counts();
            counts.allocations += frameCounts.allocations;
            counts.locks += frameCounts.locks;
        }
        EXPECT_EQ (processor->getAnalysedFrameCount(), 8);
        EXPECT_EQ (counts.allocations, 0) << "at " << sampleRate << " Hz";
        EXPECT_EQ (counts.locks, 0) << "at " << sampleRate << " Hz";
    }
}

TEST (AnalysisThread, FrameAnalysisUnderAYardstickNeitherAllocatesNorLocks)
{
    // A reference pitch and a tuning in force: the analysis reads them every frame.
    auto processor = makeProcessor (48000.0, 1, 0, 2048);
    processor->prepareToPlay (48000.0, 2048);
    ProcessorTestAccess::stopAnalysisThread (*processor);
    processor->yardstick.setReferencePitch (415.0f);
    auto tuning = corvane::TuningChoice::builtIn (corvane::Temperament::quarterCommaMeantone);
    tuning.anchorPitchClass = 9;
    processor->yardstick.setTuning (tuning);
    processor->yardstick.setTransposition (2);

    juce::AudioBuffer<float> buffer (1, 2048);
    juce::MidiBuffer midi;
    realtime::Counts counts;
    for (int frame = 0; frame < 8; ++frame)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.4f * std::sin (2.0f * 3.14159265f * 415.0f * static_cast<float> (frame * 2048 + i) / 48000.0f));
        processor->processBlock (buffer, midi);

        realtime::ScopedWatch watch;
        while (ProcessorTestAccess::useTimeSlice (*processor) == 0)
        {
        }
        const auto frameCounts = watch.counts();
        counts.allocations += frameCounts.allocations;
        counts.locks += frameCounts.locks;
    }
    EXPECT_EQ (processor->getAnalysedFrameCount(), 8);
    EXPECT_TRUE (processor->latestReading().nearestNote.has_value()) << "the frames had a pitch";
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
}

TEST (Lifecycle, HundredsOfProcessorsComeAndGoWithoutLeaking)
{
    const auto cycle = [] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto processor = makeProcessor (48000.0, 2, 2);
            processSilence (*processor, 4096);
            // Destroyed while its analysis thread may be in the middle of a frame.
        }
    };

    cycle (5); // the framework's own one-time allocations
    const auto before = realtime::liveAllocations();
    cycle (300);
    const auto after = realtime::liveAllocations();
    EXPECT_LE (after - before, 16) << "live allocations grew by " << (after - before) << " over 300 processors";
}

namespace
{
/** A bare window with an OpenGL context that only clears: what the platform itself keeps per
    window and context (X and the GL driver hold on to a little for every window ever made). */
struct BareGLWindow final : public juce::Component, private juce::OpenGLRenderer
{
    juce::OpenGLContext context;
    std::atomic<int> frames { 0 };

    BareGLWindow()
    {
        setSize (622, 532);
        context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        context.setRenderer (this);
        context.setContinuousRepainting (true);
        context.attachTo (*this);
    }
    ~BareGLWindow() override { context.detach(); }

    void newOpenGLContextCreated() override {}
    void renderOpenGL() override
    {
        juce::gl::glClear (juce::gl::GL_COLOR_BUFFER_BIT);
        ++frames;
    }
    void openGLContextClosing() override {}
};

/** Live allocations left behind by running something a number of times, after a warm-up. */
std::int64_t growthOver (int times, const std::function<void()>& once, int warmUps = 5)
{
    for (int i = 0; i < warmUps; ++i)
        once();
    testing_support::pumpMessagesFor (20);
    const auto before = realtime::liveAllocations();
    for (int i = 0; i < times; ++i)
        once();
    // What the last run posted is delivered before counting, however long a busy machine took
    // to get round to it: a message still queued holds memory that is not left behind.
    testing_support::pumpMessagesFor (20);
    return realtime::liveAllocations() - before;
}

template <typename Window>
void showUntilRendered (Window& window, const std::function<int()>& frames)
{
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return frames() >= 2; }));
    testing_support::takeOffDesktop (window);
    testing_support::pumpMessagesFor (5);
}
} // namespace

TEST (Lifecycle, EditorOpensAndClosesAHundredTimesWhileAudioRuns)
{
    auto processor = makeProcessor (48000.0, 2, 0);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (! stop)
            {
                fillWithSignal (buffer, blocks);
                processor->processBlock (buffer, midi);
                ++blocks;
                juce::Thread::sleep (2);
            }
        });

    // Off screen, nothing at all may stay behind.
    // (Messages the editor posted are delivered before counting, as a host's loop would.)
    const auto offScreen =
        growthOver (100,
                    [&]
                    {
                        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
                        editor = nullptr;
                        testing_support::pumpMessagesFor (2);
                    });
    // (Fewer than before is something of the framework's let go meanwhile, seen once under load.)
    EXPECT_LE (offScreen, 0) << "editors made and destroyed off screen";

    // On screen, with the plot attached and rendering as in a host: no more than a bare GL
    // window leaves behind in the same run, with room for two blocks each. X and the
    // framework's caches of fonts, glyphs and laid-out text keep filling while editors come and
    // go, over a few dozen to a few hundred of them depending on what the readout showed
    // meanwhile; a cache stops growing once full, while a leak of the editor grows with every
    // hundred. So up to four hundreds are measured, and the first that stays within the bound
    // settles it. Leaks of single objects are LeakSanitizer's job (make test-asan).
    const auto platform = growthOver (100,
                                      []
                                      {
                                          BareGLWindow window;
                                          showUntilRendered (window, [&window] { return window.frames.load(); });
                                      });
    const auto blocksBefore = blocks.load();
    const auto editorOnScreen = [&]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        auto* plot = dynamic_cast<OpenGLComponent*> (editor->getChildComponent (editor->getNumChildComponents() - 1));
        ASSERT_NE (plot, nullptr);
        showUntilRendered (*editor, [plot] { return plot->getRenderedFrameCount(); });
    };
    std::int64_t onScreen = 0;
    for (int hundred = 0; hundred < 4; ++hundred)
    {
        onScreen = growthOver (100, editorOnScreen, hundred == 0 ? 5 : 0);
        if (onScreen <= platform + 200)
            break;
    }

    EXPECT_GT (blocks.load(), blocksBefore) << "the processor kept running";
    EXPECT_LE (onScreen, platform + 200) << "editors: " << onScreen << ", bare GL windows: " << platform;
    stop = true;
    audio.join();
}

struct PlotTestAccess
{
    static juce::OpenGLContext& context (OpenGLComponent& plot) { return plot.context; }
};

// Once the plot's layout and image are built, a frame only fills vertex lists kept from frame
// to frame and draws. Everything the render thread allocates over a stretch of frames is
// counted, from the framework's render loop to the callback; what the GL driver allocates for
// its own uploads is told apart by the caller and reported, not judged.
TEST (RenderThread, FramesWithAnUnchangedLayoutAllocateNothingOfTheirOwn)
{
    auto processor = makeProcessor (48000.0, 2, 0);
    std::atomic<bool> stop { false };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int block = 0; ! stop; ++block)
            {
                fillWithSignal (buffer, block);
                processor->processBlock (buffer, midi);
                juce::Thread::sleep (10);
            }
        });

    OpenGLComponent plot (*processor);
    plot.keepRepainting();
    plot.setSize (622, 532);
    plot.addToDesktop (0);
    plot.setVisible (true);
    ASSERT_TRUE (
        pumpMessagesUntil ([&] { return plot.getRenderedFrameCount() >= 10 && plot.getPlotImageDrawCount() > 0; }));
    ASSERT_TRUE (plot.areProgramsReady());
    // The image is painted on the message thread and uploaded on a frame after that.
    const auto painted = plot.getRenderedFrameCount();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return plot.getRenderedFrameCount() >= painted + 3; }));

    auto& context = PlotTestAccess::context (plot);
    const auto layoutsBefore = plot.getLayoutBuildCount();
    const auto imagesBefore = plot.getPlotImageDrawCount();
    const auto historyBefore = processor->latestHistory().count;
    context.executeOnGLThread ([] (juce::OpenGLContext&) { realtime::startWatchingThisThread(); }, true);
    const auto framesBefore = plot.getRenderedFrameCount();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return plot.getRenderedFrameCount() >= framesBefore + 120; }));
    realtime::Counts counts;
    context.executeOnGLThread ([&counts] (juce::OpenGLContext&) { counts = realtime::stopWatchingThisThread(); }, true);
    const auto frames = plot.getRenderedFrameCount() - framesBefore;

    EXPECT_EQ (plot.getLayoutBuildCount(), layoutsBefore);
    EXPECT_EQ (plot.getPlotImageDrawCount(), imagesBefore);
    EXPECT_NE (processor->latestHistory().count, historyBefore) << "the history moved while watched";
    EXPECT_EQ (counts.ownAllocations, 0) << "over " << frames << " frames";
    std::printf ("render thread over %d frames: %lld allocations of our own, %lld by the GL driver\n", frames,
                 static_cast<long long> (counts.ownAllocations),
                 static_cast<long long> (counts.allocations - counts.ownAllocations));

    testing_support::takeOffDesktop (plot);
    stop = true;
    audio.join();
}
