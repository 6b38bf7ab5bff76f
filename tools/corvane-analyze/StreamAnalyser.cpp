#include "StreamAnalyser.h"

#include "analysis/ChannelChoice.h"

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

    FrameAnalyser::Settings settings;
    settings.rootNote = options.rootNote;
    settings.tuningSystem = options.tuning;
    settings.scale = options.scale;
    settings.sampleRate = sampleRate;
    analyser.feed (
        channels[analysedChannel], numSamples, [&settings] { return settings; },
        [this] (const FrameAnalyser::FrameResult& result) { writeFrame (result); });
}

void StreamAnalyser::writeFrame (const FrameAnalyser::FrameResult& result)
{
    if (options.raw)
    {
        const auto nearest = result.detectedHz.has_value() ? nearestScaleStep (*result.detectedHz, options.rootNote,
                                                                               options.tuning, options.scale)
                                                           : std::nullopt;
        writeRow (result.reading, result.detectedHz, nearest, result.inputLevel);
    }
    else
    {
        writeRow (result.reading, result.reading.frequencyHz, result.reading.nearestNote, result.inputLevel);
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
