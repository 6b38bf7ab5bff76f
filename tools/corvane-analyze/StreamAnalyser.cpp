/*
 * Turns blocks of audio into frame rows and writes them as CSV. Each block is narrowed to one
 * channel and fed to the frame analyser, which calls back with each result; the callback converts
 * it to a row and stores it. The rows carry no time of their own: the writer derives index and
 * start time from their position, so they must stay complete and in order.
 */
#include "StreamAnalyser.h"

#include "analysis/ChannelChoice.h"

#include <cstdio>

namespace corvane::analyze
{
namespace
{
    std::string formatted (const char* format, double value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), format, value);
        return text;
    }
} // namespace

std::string csvField (const std::string& text)
{
    // Text without special characters is returned unchanged. Otherwise it is wrapped in quotes and
    // inner quotes are doubled: a"b,c becomes "a""b,c".
    if (text.find_first_of (",\"\n\r") == std::string::npos)
        return text;

    std::string quoted = "\"";
    for (const auto c : text)
        quoted += c == '"' ? std::string ("\"\"") : std::string (1, c);
    return quoted + '"';
}

const char* levelName (InputLevel level) noexcept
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

StreamAnalyser::StreamAnalyser (const Options& optionsToUse, double rate)
    : options (optionsToUse)
    , sampleRate (rate)
{
}

void StreamAnalyser::addBlock (const float* const* channels, int numChannels, int numSamples)
{
    if (numSamples <= 0 || numChannels <= 0)
        return;

    // The previous choice is passed back in, so the channel picked for one block can influence the
    // next; it has to persist between calls.
    analysedChannel = chooseAnalysedChannel (channels, numChannels, numSamples, analysedChannel);

    FrameAnalyser::Settings settings;
    settings.rootNote = options.rootNote;
    settings.tuningSystem = options.tuning;
    settings.scale = options.scale;
    settings.sampleRate = sampleRate;
    analyser.feed (
        channels[analysedChannel], numSamples, [&settings] { return settings; },
        [this] (const FrameAnalyser::FrameResult& result) { frames.push_back (rowOf (result)); });
}

FrameRow StreamAnalyser::rowOf (const FrameAnalyser::FrameResult& result) const
{
    FrameRow row;
    if (options.raw)
    {
        // The nearest step is worked out here from the detector's own frequency, since the
        // reading's note belongs to the other frequency. Without a pitch both fields stay empty.
        row.frequencyHz = result.detectedHz;
        if (result.detectedHz.has_value())
            row.nearest = nearestScaleStep (*result.detectedHz, options.rootNote, options.tuning, options.scale);
    }
    else
    {
        row.frequencyHz = result.reading.frequencyHz;
        row.nearest = result.reading.nearestNote;
    }
    row.level = result.inputLevel;
    row.peak = result.reading.peak;
    row.rms = result.reading.rms;
    row.clipping = result.reading.clipping;
    return row;
}

// The column order must match what writeFrameRows writes.
std::string frameCsvHeader (bool withFileColumn)
{
    return std::string (withFileColumn ? "file," : "") +
           "frame,time_s,frequency_hz,midi_note,note,cents,semitones_above_root,level,peak,rms,clipping";
}

void writeFrameRows (std::ostream& out, const std::vector<FrameRow>& rows, double sampleRate, NoteSpelling spelling,
                     const std::optional<std::string>& fileColumn)
{
    long long frameIndex = 0;
    for (const auto& row : rows)
    {
        // The start of the frame, not its middle or end: frame 3 begins at 3 * frameLength /
        // sampleRate seconds. A rate of zero gives 0 rather than a division by zero.
        const auto startSeconds = sampleRate > 0.0 ? static_cast<double> (frameIndex) * frameLength / sampleRate : 0.0;

        if (fileColumn.has_value())
            out << csvField (*fileColumn) << ',';
        out << frameIndex << ',' << formatted ("%.6f", startSeconds) << ',';
        if (row.frequencyHz.has_value())
            out << formatted ("%.3f", static_cast<double> (*row.frequencyHz));
        out << ',';
        // Note number, name, cents and semitones take four columns. Without a note the three
        // commas in the other branch leave those four empty, so that level stays in its column.
        if (row.nearest.has_value())
            out << row.nearest->midiNote << ',' << midiNoteToName (row.nearest->midiNote, spelling) << ','
                << formatted ("%.2f", static_cast<double> (row.nearest->cents)) << ','
                << row.nearest->semitonesAboveRoot;
        else
            out << ",,,";
        out << ',' << levelName (row.level) << ',' << formatted ("%.6f", static_cast<double> (row.peak)) << ','
            << formatted ("%.6f", static_cast<double> (row.rms)) << ',' << (row.clipping ? 1 : 0) << '\n';
        ++frameIndex;
    }
}
} // namespace corvane::analyze
