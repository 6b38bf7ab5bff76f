#pragma once

#include "AnalyzeOptions.h"

#include "analysis/FrameAnalyser.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::analyze
{
/** One analysed frame as the tool reports it: the frequency and nearest note chosen by --raw
    (the detector's own) or not (the smoothed reading, as the plug-in shows it). */
struct FrameRow
{
    std::optional<float> frequencyHz;
    std::optional<NearestNote> nearest;
    InputLevel level = InputLevel::silent;
    float peak = 0.0f;
    float rms = 0.0f;
    bool clipping = false;
};

/** Runs the plug-in's analysis chain over a stream of multichannel blocks and keeps a row per
    frame: one channel is chosen per block exactly as the plug-in chooses it, and its samples
    go through the same FrameAnalyser as the plug-in's analysis thread. */
class StreamAnalyser final
{
public:
    StreamAnalyser (const Options& options, double sampleRate);

    /** Feeds one block of every channel of the stream; numChannels >= 1. */
    void addBlock (const float* const* channels, int numChannels, int numSamples);

    /** The rows of every whole frame so far. */
    const std::vector<FrameRow>& rows() const noexcept { return frames; }

private:
    Options options;
    double sampleRate;
    FrameAnalyser analyser;
    int analysedChannel = 0;
    std::vector<FrameRow> frames;

    FrameRow rowOf (const FrameAnalyser::FrameResult& result) const;
};

/** The header of the frame rows; with a file column first when several files are analysed. */
std::string frameCsvHeader (bool withFileColumn);

/** Writes the frame rows of one stream, each prefixed with fileColumn and a comma when it is
    given (the path as the user gave it). */
void writeFrameRows (std::ostream& out, const std::vector<FrameRow>& rows, double sampleRate, NoteSpelling spelling,
                     const std::optional<std::string>& fileColumn);

/** A text as one CSV field: quoted (with quotes doubled) when it holds a comma, a quote or a
    line break, as it is otherwise. */
std::string csvField (const std::string& text);

/** The name written in the level column. */
const char* levelName (InputLevel level) noexcept;
} // namespace corvane::analyze
