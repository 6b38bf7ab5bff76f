#pragma once

#include "AnalyzeOptions.h"

#include "analysis/FrameAnalyser.h"

#include <ostream>

namespace corvane::analyze
{
/** Runs the plug-in's analysis chain over a stream of multichannel blocks and writes a CSV
    row per frame: one channel is chosen per block exactly as the plug-in chooses it, its
    samples go through the same FrameAnalyser as the plug-in's analysis thread. */
class StreamAnalyser final
{
public:
    static constexpr const char* csvHeader =
        "frame,time_s,frequency_hz,midi_note,note,cents,semitones_above_root,level,peak,rms,clipping";

    StreamAnalyser (const Options& options, double sampleRate, std::ostream& output);

    void writeHeader();

    /** Feeds one block of every channel of the stream; numChannels >= 1. */
    void addBlock (const float* const* channels, int numChannels, int numSamples);

private:
    Options options;
    double sampleRate;
    std::ostream& out;

    FrameAnalyser analyser;
    int analysedChannel = 0;
    long long frameIndex = 0;

    void writeFrame (const FrameAnalyser::FrameResult& result);
    void writeRow (const PitchReading& reading, std::optional<float> reportedHz,
                   const std::optional<NearestNote>& nearest, InputLevel level);
};
} // namespace corvane::analyze
