#include "analysis/SequencedRecord.h"
#include "analysis/PitchReading.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

using corvane::SequencedRecord;

namespace
{
/** As large as the pitch history; every word holds the same stamp, so a copy that mixes two
    versions shows up as words that differ. */
struct Stamped
{
    std::array<std::uint32_t, 1026> words {};

    static Stamped of (std::uint32_t stamp)
    {
        Stamped record;
        record.words.fill (stamp);
        return record;
    }

    bool isConsistent() const
    {
        for (const auto word : words)
            if (word != words.front())
                return false;
        return true;
    }
};
} // namespace

TEST (SequencedRecord, StoresAndLoadsWholeRecords)
{
    SequencedRecord<corvane::PitchReading> record;
    EXPECT_EQ (record.sequenceNumber(), 0u);

    corvane::PitchReading reading;
    reading.peak = 0.75f;
    reading.frequencyHz = 330.0f;
    reading.nearestNote = corvane::NearestNote { 64, -3.5f, 4 };
    reading.rootNote = 60;
    reading.scale = corvane::Scale::blues;
    record.store (reading);
    EXPECT_EQ (record.sequenceNumber(), 2u);

    const auto copy = record.load();
    EXPECT_EQ (copy.peak, 0.75f);
    EXPECT_EQ (copy.frequencyHz, 330.0f);
    ASSERT_TRUE (copy.nearestNote.has_value());
    EXPECT_EQ (copy.nearestNote->midiNote, 64);
    EXPECT_EQ (copy.nearestNote->cents, -3.5f);
    EXPECT_EQ (copy.scale, corvane::Scale::blues);
}

TEST (SequencedRecord, ReadersNeverSeeATornCopy)
{
    SequencedRecord<Stamped> record;
    record.store (Stamped::of (0));

    std::atomic<bool> stop { false };
    constexpr int numReaders = 3;
    std::array<std::int64_t, numReaders> torn {}, backwards {};
    std::array<std::atomic<std::int64_t>, numReaders> distinct {};

    std::vector<std::thread> readers;
    for (int r = 0; r < numReaders; ++r)
    {
        readers.emplace_back (
            [&, r]
            {
                const auto reader = static_cast<size_t> (r);
                std::uint32_t last = 0;
                while (! stop.load (std::memory_order_relaxed))
                {
                    const auto copy = record.load();
                    if (! copy.isConsistent())
                        ++torn[reader];
                    const auto stamp = copy.words.front();
                    if (stamp < last)
                        ++backwards[reader];
                    if (stamp != last)
                        distinct[reader].fetch_add (1, std::memory_order_relaxed);
                    last = stamp;
                }
            });
    }

    // The writer goes on until every reader has seen many versions come and go, so the test
    // exercises copies taken during stores however the threads are scheduled (a fixed number
    // of stores could all be over before a reader first ran on a loaded machine).
    constexpr std::int64_t versionsEachReaderSees = 200;
    constexpr std::uint32_t mostVersions = 1'000'000;
    const auto everyReaderSawEnough = [&]
    {
        for (const auto& seen : distinct)
            if (seen.load (std::memory_order_relaxed) < versionsEachReaderSees)
                return false;
        return true;
    };
    std::uint32_t lastStamp = 0;
    while (lastStamp < mostVersions && ! everyReaderSawEnough())
    {
        record.store (Stamped::of (++lastStamp));
        // A writer storing back to back would keep every copy in progress retrying; the
        // analysis thread stores some 23 times a second.
        std::this_thread::yield();
    }
    stop = true;
    for (auto& reader : readers)
        reader.join();

    for (size_t r = 0; r < numReaders; ++r)
    {
        EXPECT_EQ (torn[r], 0) << "reader " << r;
        EXPECT_EQ (backwards[r], 0) << "reader " << r;
        EXPECT_GE (distinct[r].load(), versionsEachReaderSees) << "reader " << r << " ran while the writer wrote";
    }
    EXPECT_EQ (record.load().words.front(), lastStamp);
}
