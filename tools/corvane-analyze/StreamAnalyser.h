#pragma once

#include "AnalyzeOptions.h"

#include "analysis/FrameMeasurements.h"
#include "analysis/PitchDetector.h"
#include "analysis/PitchTracker.h"

#include <ostream>
#include <vector>

namespace corvane::analyze
{
/** Runs the plug-in's analysis chain over a stream of multichannel blocks and writes a CSV
    row per frame: one channel is chosen per block exactly as the plug-in chooses it, its
    samples are cut into consecutive 2048-sample frames, and each frame is measured, detected
    and tracked by the same code the plug-in's analysis thread runs. */
class StreamAnalyser final
{
public:
    static constexpr const char* csvHeader =
        "frame,time_s,frequency_hz,midi_note,note,cents,semitones_above_root,level,peak,rms,clipping";

    StreamAnalyser (const Options& options, double sampleRate, std::ostream& output);

    void writeHeader();

    /** Feeds one block of every channel of the stream; numChannels >= 1. */
    void addBlock (const float* const* channels, int numChannels, int numSamples);

    /** Frames analysed so far. */
    long long framesAnalysed() const noexcept { return frameIndex; }

private:
    Options options;
    double sampleRate;
    std::ostream& out;

    PitchDetector detector;
    PitchTracker tracker;
    std::vector<float> frame;
    int frameFill = 0;
    int analysedChannel = 0;
    long long frameIndex = 0;

    void analyseFrame();
    void writeRow (const PitchReading& reading, std::optional<float> reportedHz,
                   const std::optional<NearestNote>& nearest, InputLevel level);
};
} // namespace corvane::analyze
