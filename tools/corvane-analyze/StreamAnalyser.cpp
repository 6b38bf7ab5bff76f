#include "StreamAnalyser.h"

#include "analysis/ChannelChoice.h"

#include <algorithm>
#include <cstdio>

namespace corvane::analyze
{
namespace
{
    const char* levelName (InputLevel level)
    {
        switch (level)
        {
            case InputLevel::silent:
                return "silent";
            case InputLevel::tooQuiet:
                return "too_quiet";
            case InputLevel::loudEnough:
                break;
        }
        return "loud_enough";
    }

    std::string formatted (const char* format, double value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), format, value);
        return text;
    }
} // namespace

StreamAnalyser::StreamAnalyser (const Options& optionsToUse, double rate, std::ostream& output)
    : options (optionsToUse)
    , sampleRate (rate)
    , out (output)
    , frame (static_cast<size_t> (frameLength), 0.0f)
{
}

void StreamAnalyser::writeHeader()
{
    out << csvHeader << '\n';
}

void StreamAnalyser::addBlock (const float* const* channels, int numChannels, int numSamples)
{
    if (numSamples <= 0 || numChannels <= 0)
        return;

    analysedChannel = chooseAnalysedChannel (channels, numChannels, numSamples, analysedChannel);
    const auto* samples = channels[analysedChannel];

    for (int done = 0; done < numSamples;)
    {
        const auto count = std::min (numSamples - done, frameLength - frameFill);
        std::copy_n (samples + done, count, frame.data() + frameFill);
        frameFill += count;
        done += count;

        if (frameFill == frameLength)
        {
            analyseFrame();
            frameFill = 0;
        }
    }
}

void StreamAnalyser::analyseFrame()
{
    PitchTracker::Frame inputs;
    inputs.level = measureLevel (frame.data());
    inputs.detectedHz = detector.detect (frame.data(), sampleRate);
    inputs.rootNote = options.rootNote;
    inputs.tuningSystem = options.tuning;
    inputs.scale = options.scale;
    inputs.sampleRate = sampleRate;
    const auto level = inputLevelOf (frameEnergy (frame.data()));

    const auto reading = tracker.track (inputs);
    if (options.raw)
    {
        const auto nearest = inputs.detectedHz.has_value() ? nearestScaleStep (*inputs.detectedHz, options.rootNote,
                                                                               options.tuning, options.scale)
                                                           : std::nullopt;
        writeRow (reading, inputs.detectedHz, nearest, level);
    }
    else
    {
        writeRow (reading, reading.frequencyHz, reading.nearestNote, level);
    }
    ++frameIndex;
}

void StreamAnalyser::writeRow (const PitchReading& reading, std::optional<float> reportedHz,
                               const std::optional<NearestNote>& nearest, InputLevel level)
{
    const auto startSeconds = sampleRate > 0.0 ? static_cast<double> (frameIndex) * frameLength / sampleRate : 0.0;

    out << frameIndex << ',' << formatted ("%.6f", startSeconds) << ',';
    if (reportedHz.has_value())
        out << formatted ("%.3f", static_cast<double> (*reportedHz));
    out << ',';
    if (nearest.has_value())
        out << nearest->midiNote << ',' << midiNoteToName (nearest->midiNote, options.spelling) << ','
            << formatted ("%.2f", static_cast<double> (nearest->cents)) << ',' << nearest->semitonesAboveRoot;
    else
        out << ",,,";
    out << ',' << levelName (level) << ',' << formatted ("%.6f", static_cast<double> (reading.peak)) << ','
        << formatted ("%.6f", static_cast<double> (reading.rms)) << ',' << (reading.clipping ? 1 : 0) << '\n';
}
} // namespace corvane::analyze
