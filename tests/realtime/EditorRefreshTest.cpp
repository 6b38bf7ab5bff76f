// The editor's refresh runs 30 times a second on the message thread for as long as the window
// is open; it follows the reading without allocating once its texts are built.
#include "editor/EditorFixture.h"
#include "realtime/RealtimeWatch.h"

#include <gtest/gtest.h>

#include <vector>

TEST (MessageThread, EditorRefreshAllocatesNothingWhileTheReadingChanges)
{
    auto processor = testing_support::makeProcessor (48000.0, 2, 0);
    ProcessorTestAccess::stopAnalysisThread (*processor);
    CorvanepluginAudioProcessorEditor editor (*processor);

    // Every kind of change the readout shows: notes, deviations either way, in and out of
    // tune, no pitch, both spellings.
    std::vector<corvane::PitchReading> readings;
    for (int step = 0; step < 60; ++step)
    {
        corvane::PitchReading reading;
        if (step % 7 != 3)
        {
            reading.frequencyHz = 200.0f + static_cast<float> (step);
            reading.nearestNote = corvane::NearestNote { 40 + step, static_cast<float> (step * 5 % 97) - 48.0f, step };
        }
        readings.push_back (reading);
    }
    corvane::PitchReading last;
    last.frequencyHz = 494.0f;
    last.nearestNote = corvane::NearestNote { 71, 2.0f, 11 };
    readings.push_back (last);
    const auto refreshThroughAll = [&]
    {
        for (const auto& reading : readings)
        {
            ProcessorTestAccess::publishReading (*processor, reading);
            EditorTestAccess::tick (editor);
        }
    };

    for (const auto spelling : corvane::allNoteSpellings)
    {
        // A new spelling renames the root note, which builds its text once; not watched here.
        processor->noteSpellingValue->store (static_cast<float> (spelling));
        EditorTestAccess::tick (editor);

        realtime::ScopedWatch watch;
        for (int round = 0; round < 3; ++round)
            refreshThroughAll();
        const auto counts = watch.counts();
        EXPECT_EQ (counts.allocations, 0) << "spelling " << static_cast<int> (spelling);
        EXPECT_EQ (counts.deallocations, 0) << "spelling " << static_cast<int> (spelling);
    }
    EXPECT_EQ (EditorTestAccess::noteReadout (editor).getNoteText(), "B4") << "the readout followed";
}
