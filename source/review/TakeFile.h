#pragma once

#include "review/AnalysisSettings.h"
#include "review/AudioFileHeader.h"
#include "review/ChunkedAnalyser.h"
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
inline constexpr int reviewVersion = 6;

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

/** What a take's review found in its audio besides its pitch: what the one reading it should be
    told. */
struct TakeFindings
{
    /** The reader could not read a block: the take was reviewed as far as it was read. */
    bool readingFailed = false;
    juce::int64 framesRead = 0;

    /** The file holds fewer frames than its header promises: it was reviewed as far as it goes. */
    struct Truncation
    {
        juce::int64 framesPromised = 0;
        juce::int64 framesPresent = 0;
    };
    std::optional<Truncation> truncation;

    /** Where the first block with a sample at full scale (clipping) starts. */
    std::optional<juce::int64> firstFullScale;

    /** Samples that are not finite numbers (NaN, infinite), reviewed as silence. */
    std::int64_t nonFiniteSamples = 0;

    /** The seconds loud enough to analyse yet without a pitch in the plug-in's frames
        (loudWithoutPitchSeconds): noise, several notes at once, or notes above the highest one
        listened for. */
    double loudWithoutPitchSeconds = 0.0;
};

/** What a review is asked to make beyond the plug-in's frames and the findings. */
struct ReviewRequest
{
    /** The track of the settings' frequency source, its notes and its summary. Without them
        the review track is not made at all, which saves most of a review's cost. */
    bool figures = true;

    /** How the work is spread over threads. */
    AnalysisSplit split;
};

/** A take reviewed whole: the plug-in's frames, the track its figures and picture come from,
    the notes as played and the summary per note, with what the review found. */
struct ReviewedTake
{
    AnalysisSettings settings; // as given, with the frequency the track reports
    double sampleRate = 0.0;
    double seconds = 0.0;          // the length of the audio analysed
    juce::int64 framesPresent = 0; // the frames the take holds: all it promises, or fewer when truncated
    PluginFrames frames;
    PitchTrack track;
    std::vector<NoteEvent> notes;
    std::vector<NoteFigures> summary; // per note, by MIDI note, then the whole take's
    TakeFindings findings;

    /** The whole take's figures (the summary's last entry). */
    const NoteFigures& wholeTake() const { return summary.back(); }
};

/** How reviewing a take went: the take, or why there is none. A take whose reading failed part
    way is reviewed as far as it was read (its findings say so). */
struct TakeReviewOutcome
{
    std::optional<ReviewedTake> take;
    std::string error;      // when the file could not be opened
    bool cancelled = false; // when carryOn asked to stop
};

/** Reviews an opened take as reviewTakeFile does, making what the request asks for. Its parts
    are analysed on the threads the request's split names. [any thread but those threads] */
TakeReviewOutcome reviewTakeAudio (TakeAudio& audio, const AnalysisSettings& settings,
                                   const std::function<bool (double shareDone)>& carryOn,
                                   const ReviewRequest& request = {});

/** Opens a file and reviews it with the settings given (their frequency source is the one the
    track, notes and summary are made from). carryOn is told the share of the audio done so far
    (0..1) after each block and may stop the work by returning false. [any thread] */
TakeReviewOutcome reviewTakeFile (const juce::File& file, const AnalysisSettings& settings,
                                  const std::function<bool (double shareDone)>& carryOn);
} // namespace corvane::review
