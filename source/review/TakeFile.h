#pragma once

#include "review/AnalysisSettings.h"
#include "review/AudioFileHeader.h"
#include "review/FrameRow.h"
#include "review/NoteEvents.h"
#include "review/StreamAnalyser.h"
#include "review/TakeSummary.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace corvane::review
{
/** The version of a take's review: raised whenever the same take and settings would give other
    figures, so that figures kept from an older review are worked out again. */
inline constexpr int reviewVersion = 5;

/** Frames read and analysed at a time: the host block size the plug-in most often sees, since
    the analysed channel is chosen per block. */
inline constexpr int takeBlockSize = 512;

/** The audio of one take, opened for reading. */
struct TakeAudio
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    AudioFileHeader header;
    juce::int64 size = 0;   // bytes in the file or stream
    bool readToEnd = false; // the header's sizes were set to the end of the stream

    /** The frames the file really holds when its header promises more (a truncated file);
        empty when it holds all it promises or its sizes were read to the end. */
    std::optional<juce::int64> framesPresentIfTruncated() const;
};

/** Opens a take from a stream: its header inspected, its sizes read to the end of the stream
    when the writer could not fill them in (wholeStream: a pipe, whose length nobody knew; or a
    placeholder in the header), and a reader made by one of the formats. An error text, naming
    the take as quotedName, when it is not audio that can be read. */
std::variant<TakeAudio, std::string> openTakeStream (std::unique_ptr<juce::InputStream> stream, bool wholeStream,
                                                     const std::string& quotedName, juce::AudioFormatManager& formats);

/** The same for a file, with the errors of a file that is missing, a folder or unreadable. A
    stream named as a file (isStream) is read once, to its end, and opened as a pipe is. */
std::variant<TakeAudio, std::string> openTakeFile (const juce::File& file, const std::string& quotedName,
                                                   juce::AudioFormatManager& formats);

/** Whether a path names a stream rather than a file: a named pipe, a device, a socket (what
    `<(...)` and /dev/stdin name), which can be read only once and whose length nobody knows
    before its end. */
bool isStream (const juce::File& file);

/** All a stream holds, read once to its end; none when it cannot be opened or read. */
std::optional<juce::MemoryBlock> readWholeStream (const juce::File& file);

/** What reading a take's samples met on the way. */
struct TakeReading
{
    juce::int64 framesRead = 0;
    bool failed = false;                       // the reader could not read a block: the rest was not analysed
    bool cancelled = false;                    // the caller asked to stop
    std::optional<juce::int64> firstFullScale; // the first block where a sample reached full scale
    std::int64_t nonFiniteSamples = 0;         // NaN or infinite samples, analysed as silence
};

/** Reads the first `length` frames of a take block by block into the analyser, every sample that
    is not a finite number silenced. After each block, carryOn is told how many frames it held;
    returning false stops the reading there. */
TakeReading readTakeInto (juce::AudioFormatReader& reader, juce::int64 length, StreamAnalyser& analyser,
                          const std::function<bool (int framesInBlock)>& carryOn);

/** A take reviewed whole: the track its figures and picture come from, the notes as played and
    the summary per note, with what the reading met. */
struct ReviewedTake
{
    AnalysisSettings settings; // as given, with the frequency the track reports
    double sampleRate = 0.0;
    double seconds = 0.0; // the length of the audio analysed
    PitchTrack track;
    std::vector<NoteEvent> notes;
    std::vector<NoteFigures> summary; // per note, by MIDI note, then the whole take's
    TakeReading reading;
    bool truncated = false;

    /** The whole take's figures (the summary's last entry). */
    const NoteFigures& wholeTake() const { return summary.back(); }
};

/** How reviewing a take went: the take, or why there is none. A take whose reading failed part
    way is reviewed as far as it was read (its reading says so). */
struct TakeReviewOutcome
{
    std::optional<ReviewedTake> take;
    std::string error;      // when the file could not be opened
    bool cancelled = false; // when carryOn asked to stop
};

/** Reviews an opened take as reviewTakeFile does. [any thread] */
TakeReviewOutcome reviewTakeAudio (TakeAudio& audio, const AnalysisSettings& settings,
                                   const std::function<bool (double shareDone)>& carryOn);

/** Opens a file and reviews it with the settings given (their frequency source is the one the
    track, notes and summary are made from). carryOn is told the share of the audio done so far
    (0..1) after each block and may stop the work by returning false. [any thread] */
TakeReviewOutcome reviewTakeFile (const juce::File& file, const AnalysisSettings& settings,
                                  const std::function<bool (double shareDone)>& carryOn);
} // namespace corvane::review
