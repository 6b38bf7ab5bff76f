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
    std::atomic<std::uint32_t> published { 0 };
    constexpr int numReaders = 3;
    std::array<std::int64_t, numReaders> reads {}, torn {}, distinct {}, backwards {};

    std::vector<std::thread> readers;
    for (int r = 0; r < numReaders; ++r)
    {
        readers.emplace_back (
            [&, r]
            {
                std::uint32_t last = 0;
                while (! stop.load (std::memory_order_relaxed))
                {
                    const auto copy = record.load();
                    ++reads[static_cast<size_t> (r)];
                    if (! copy.isConsistent())
                        ++torn[static_cast<size_t> (r)];
                    const auto stamp = copy.words.front();
                    if (stamp < last)
                        ++backwards[static_cast<size_t> (r)];
                    if (stamp != last)
                        ++distinct[static_cast<size_t> (r)];
                    last = stamp;
                }
            });
    }

    // A fixed amount of work rather than a time span, so a slow (sanitised, loaded) machine
    // runs the same test, only longer.
    constexpr std::uint32_t versions = 10000;
    std::thread writer (
        [&]
        {
            for (std::uint32_t stamp = 1; stamp <= versions; ++stamp)
                record.store (Stamped::of (stamp));
            published = versions;
            stop = true;
        });

    writer.join();
    for (auto& reader : readers)
        reader.join();

    std::int64_t versionsSeen = 0;
    for (int r = 0; r < numReaders; ++r)
    {
        EXPECT_EQ (torn[static_cast<size_t> (r)], 0) << "reader " << r;
        EXPECT_EQ (backwards[static_cast<size_t> (r)], 0) << "reader " << r;
        EXPECT_GT (reads[static_cast<size_t> (r)], 0) << "reader " << r;
        versionsSeen += distinct[static_cast<size_t> (r)];
    }
    EXPECT_GE (versionsSeen, 2) << "the readers ran while the writer was writing";
    EXPECT_EQ (record.load().words.front(), versions);
}
