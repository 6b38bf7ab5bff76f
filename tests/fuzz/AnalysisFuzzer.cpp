// Any frame at any sample rate and any highest note through the detector and the tracker, as
// the analysis thread would see them. The detector must give the plain reference detector's answer to the bit,
// report only pitches in the accepted range, and the tracker must stay within its own rules.
#include "analysis/FrameMeasurements.h"
#include "analysis/PitchDetector.h"
#include "analysis/PitchTracker.h"
#include "analysis/ReferencePitchDetector.h"
#include "theory/ChoiceIndex.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
/** Reads the fuzzer's bytes as a record, zero where they run out. */
class ByteReader
{
public:
    ByteReader (const std::uint8_t* data, std::size_t size)
        : data (data)
        , size (size)
    {
    }

    template <typename T>
    T next()
    {
        T value {};
        const auto available = position < size ? std::min (sizeof (T), size - position) : 0;
        if (available > 0)
            std::memcpy (&value, data + position, available);
        position += sizeof (T);
        return value;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

void require (bool condition)
{
    if (! condition)
        std::abort();
}

bool sameBits (std::optional<float> a, std::optional<float> b)
{
    if (a.has_value() != b.has_value())
        return false;
    return ! a.has_value() || std::memcmp (&*a, &*b, sizeof (float)) == 0;
}

corvane::PitchDetector detector;
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    ByteReader reader (data, size);
    const auto sampleRate = reader.next<double>();
    const auto rootNote = static_cast<int> (reader.next<std::int8_t>());
    const auto tuningIndex = reader.next<float>();
    const auto scaleIndex = reader.next<float>();
    // Any byte: notes outside C6..C8 count as the nearest end.
    const auto highestNote = static_cast<int> (reader.next<std::uint8_t>());

    // The frame comes last and repeats the bytes given if they are fewer than a frame, so short
    // inputs still make periodic (pitched) frames.
    std::vector<float> frame (static_cast<std::size_t> (corvane::frameLength));
    const auto headerSize = sizeof (double) + sizeof (std::int8_t) + 2 * sizeof (float) + sizeof (std::uint8_t);
    if (size > headerSize + sizeof (float))
    {
        const auto* samples = data + headerSize;
        const auto available = (size - headerSize) / sizeof (float);
        for (std::size_t i = 0; i < frame.size(); ++i)
            std::memcpy (&frame[i], samples + (i % available) * sizeof (float), sizeof (float));
    }

    const auto pitch = detector.detect (frame.data(), sampleRate, highestNote);
    require (sameBits (pitch, corvane::reference::detectPitch (frame.data(), sampleRate, highestNote)));
    if (pitch.has_value())
        require (*pitch >= corvane::PitchDetector::lowestAcceptedHz &&
                 *pitch <= corvane::PitchDetector::highestAcceptedHzFor (
                               corvane::highestNoteCarried (highestNote, sampleRate)));

    corvane::PitchTracker::Frame inputs;
    inputs.detectedHz = pitch;
    inputs.level = corvane::measureLevel (frame.data());
    inputs.rootNote = rootNote;
    inputs.tuningSystem = corvane::choiceFromIndex<corvane::TuningSystem> (tuningIndex);
    inputs.scale = corvane::choiceFromIndex<corvane::Scale> (scaleIndex);
    inputs.sampleRate = sampleRate;
    // A fresh tracker for every input, so that a finding replays from its input alone; three
    // frames take it through the first (unsmoothed) frame and the smoothing after it.
    corvane::PitchTracker tracker;
    tracker.track (inputs);
    tracker.track (inputs);
    const auto reading = tracker.track (inputs);

    require (reading.frequencyHz.has_value() == pitch.has_value());
    if (reading.frequencyHz.has_value())
        require (std::isfinite (*reading.frequencyHz) && *reading.frequencyHz > 0.0f);
    if (reading.nearestNote.has_value())
    {
        require (reading.nearestNote->midiNote >= 0 && reading.nearestNote->midiNote <= 127);
        require (std::isfinite (reading.nearestNote->cents));
    }
    const auto& history = tracker.history();
    require (history.count >= 0 && history.count <= corvane::PitchHistory::capacity);
    require (history.writeIndex >= 0 && history.writeIndex < corvane::PitchHistory::capacity);
    return 0;
}
